#!/usr/bin/env python3
"""Writes scene/dulcora.json, the game scene, from the layout below.

The scene repeats itself (five factory lines, four shop lines, six customers
each), so it is written from code: run `python3 scene/generate.py` after a
change and commit both files. The balance values live in scene/balance.json
and are explained in docs/balance.md.

World layout (metres, y up): the factory on the left (x < 0), the main
storage in the middle, the shop on the right (x > 6). The camera looks down
at the world from the front (negative z) and pans along x.

The camera script holds the camera at height 3.6-3.7 and depth -6 while it
pans, so the world is laid out below in its own frame and every world group
sits at WORLD_ORIGIN: the camera then stands 15 m above the floor and 12 m in
front of the factory's front edge, as the layout wants. Fields that hold world
points go through at_world().
"""

import json
import pathlib

OUT = pathlib.Path(__file__).with_name("dulcora.json")
# The designer's values: prices, rewards, timers and quantities.
BALANCE = json.loads(pathlib.Path(__file__).with_name("balance.json").read_text())

# Where the world's own frame starts; the camera pans at y 3.7, z -6.
WORLD_ORIGIN = (0.0, -11.3, 6.0)
CAMERA_START = [-26.0, 3.7, -6.0]


def at_world(p):
    """A point of the layout as a world position."""
    return [round(a + b, 4) for a, b in zip(p, WORLD_ORIGIN)]

# ---------------------------------------------------------------- balance
LINES = 5
LINE_X = [-28 + 6 * i for i in range(LINES)]
# Staged cakes on lines 0, 2, 4; stepped sweets with cutter and gripper on 1, 3.
STEPPED = [False, True, False, True, False]
FACTORY_COEF_QTY = BALANCE["factoryCoefQty"]
CREATE_TIMER = BALANCE["createTimer"]
CAKE_SPEED = BALANCE["cakeSpeed"]
# The factory line purchase: entry i is factory line i; line 0 is owned from
# the start (its entry has no price and no looks).
FACTORY_PRICE = BALANCE["factoryPrice"]
LEVEL_TO_OPEN = BALANCE["levelToOpen"]
MAIN_STORAGE_FIRST_PRICE = BALANCE["mainStorageFirstPrice"]
TRUCK_COLORS = ["#E05A47", "#4A90D9", "#F2B134", "#58B368", "#9B6BD3"]
CAKE_COLORS = [["#F6E3C5", "#F4B6C2", "#E8577E"], ["#C9A27E", "#8E5B3A"],
               ["#FFF1B5", "#FFD166", "#EF8A17"], ["#B8E1F2", "#4FA3D1"],
               ["#E9D5FF", "#C084FC", "#7E22CE"]]
SPRITES_BOXES = ["boxes_0", "boxes_1", "boxes_2", "boxes_3", "boxes_4"]


# ---------------------------------------------------------------- helpers
def obj(name, *, pos=None, rot=None, scale=None, comps=(), children=(), active=True,
        tag=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if pos is not None:
        o["position"] = [round(v, 4) for v in pos]
    if rot is not None:
        o["rotation"] = rot
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, **fields):
    c = {"type": kind}
    if fields:
        c["fields"] = fields
    return c


TERMS = set()


def view(shape="box", size=(1, 1, 1), color="#FFFFFF", label=""):
    """A world object's look; a worded label is translated ("Machine 2": the
    term "Machine", the number kept)."""
    f = {"shape": shape, "size": list(size), "color": color}
    if label:
        f["label"] = label
        term = label.rstrip("0123456789").rstrip()
        if any(c.isalpha() for c in term):
            TERMS.add(term)
            f["term"] = term
    return comp("View", **f)


def collider(radius=None, size=None):
    if size is not None:
        return comp("Collider", shape="box", size=list(size))
    return comp("Collider", radius=radius if radius is not None else 0.5)


def text(value="", size=36, color="#1F2937FF", term=False):
    """A label; with term=True its text is a term of the locale tables."""
    if term and value:
        TERMS.add(value)
        return comp("Text", text=value, term=value, fontSize=size, color=color)
    return comp("Text", text=value, fontSize=size, color=color)


def place(anchor, offset, size):
    return comp("ScreenPlacement", anchor=list(anchor), offset=list(offset), size=list(size))


def button(target, component, op, *args, interactable=True):
    return comp("Button", interactable=interactable,
                onClick=[{"target": target, "component": component, "op": op,
                          "args": [str(a) for a in args]}])


def label_obj(name, value="", *, pos=(0, 1.2, 0), size=28):
    """A text floating over a world object (the client draws it as a billboard)."""
    return obj(name, pos=pos, comps=[text(value, size)])


def particles(name, pos=(0, 0.5, 0), rate=10.0, looping=False, play=False):
    return obj(name, pos=pos, comps=[comp("ParticleSystem", emissionRate=rate, looping=looping,
                                          playOnCreate=play)])


def anim(states, default="idle"):
    return comp("Animator", defaultState=default, states=states)


def state(name, length=1.0, loop=False, trigger="", nxt="", events=(), hidden=False):
    """An animation state; a hidden one is a popup at rest (not drawn, no input)."""
    s = {"name": name, "length": length, "loop": loop}
    if hidden:
        s["hidden"] = True
    if trigger:
        s["trigger"] = trigger
    if nxt:
        s["next"] = nxt
    if events:
        s["events"] = [{"time": t, "function": f, "args": []} for t, f in events]
    return s


IDLE = state("idle", 1.0, loop=True)

# ---------------------------------------------------------------- factory
def conveyor_world(i, u, side=0.0):
    """Line i's conveyor runs from the machine (back, z = 8) toward the front."""
    return [LINE_X[i] + side, 0.6, 8.0 - 1.3 * u]


def line_path(i):
    """The path: point 0 off the route, points 1..n along it, the spawn point last."""
    n = 5 if STEPPED[i] else 4
    points = [conveyor_world(i, 0.3, side=-0.45)]
    points += [conveyor_world(i, u) for u in range(1, n + 1)]
    points.append(conveyor_world(i, 0.0))
    return points


def product_template(i, level):
    base = f"/Templates/Line{i}Product{level}"
    colors = CAKE_COLORS[i]
    looks = []
    for k, c in enumerate(colors):
        shape = "cylinder" if not STEPPED[i] else "box"
        size = (0.55, 0.35 + 0.08 * k, 0.55) if not STEPPED[i] else (0.6 - 0.2 * k, 0.25, 0.3)
        looks.append(obj(f"Look{k}", active=(k == 0), comps=[view(shape, size, c)]))
    if STEPPED[i]:
        components = [collider(0.12), comp("ItemTranslate"),
                      comp("ItemCandy", id=i, _cakeStages=[f"{base}/Look{k}" for k in range(len(colors))])]
        looks += [obj("Front", tag="startCandy", pos=(0, 0, -0.2), comps=[collider(0.05)]),
                  obj("Back", tag="endCandy", pos=(0, 0, 0.2), comps=[collider(0.05)])]
    else:
        components = [collider(0.12), comp("ItemTranslate"),
                      comp("Item", _floatingText="/Templates/FloatingText",
                           _cakeStages=[f"{base}/Look{k}" for k in range(len(colors))])]
    return obj(f"Line{i}Product{level}", comps=components, children=looks)


# A milestone panel's slots stand this far apart, so that a finger's breadth
# of tap area around each buy control stays its own at phone size.
SLOT_STEP = 1.5


def milestone_slots(panel, kind):
    """A milestone panel's three slots, bottom up: buy control, count, price."""
    slots = []
    for k in range(3):
        y = 0.4 + SLOT_STEP * k
        slots += [obj(f"Buy{k}", pos=(-1.0, y, 0), comps=[
                      collider(0.3), view("billboard", (0.6, 0.4, 0.1), "#319795", "+"),
                      button(panel, kind, "UpgradeButton", k)]),
                  label_obj(f"Count{k}", pos=(-0.25, y, 0), size=22),
                  label_obj(f"Price{k}", pos=(0.75, y, 0), size=22)]
    return slots


def factory_line(i):
    root = f"/Factory/Line{i}"
    path = line_path(i)
    machine_pos = [LINE_X[i], 0.8, 9.2]
    storage_pos = [LINE_X[i], 0.5, 0.6]
    children = []
    children.append(obj("Machine", pos=machine_pos, comps=[
        collider(size=(2.2, 1.6, 1.6)),
        view("box", (2.2, 1.6, 1.6), "#A0AEC0", f"Machine {i + 1}"),
        anim([IDLE, state("create", 0.5, trigger="create", nxt="idle")]),
        comp("ItemsCreator", _id=i, clickParticle=f"{root}/Machine/Click", cooldownBar=f"{root}/Machine/Cooldown",
             upgradeParticle=f"{root}/Machine/Upgrade", animatorTapPlatform=f"{root}/Platform",
             levelDisplayText=f"{root}/Machine/Level", lineManager=root,
             factoryCoefQty=FACTORY_COEF_QTY[i], _createTimer=CREATE_TIMER[i],
             _cakeSpeed=CAKE_SPEED[i], _cakes=[f"/Templates/Line{i}Product0"],
             _points=[at_world(p) for p in path],
             _upgradeItems=f"{root}/Milestones", _animator=f"{root}/Machine")],
        children=[particles("Click"), particles("Upgrade", rate=30), label_obj("Level", pos=(-0.35, 1.5, 0), size=24),
                  obj("Cooldown", active=False, pos=(0, 1.05, -0.9), scale=[1.4, 0.25, 1],
                      comps=[comp("Image", sprite="bar", fillAmount=0)])]))
    children.append(obj("Platform", pos=[LINE_X[i], 0.05, 7.8], comps=[
        view("box", (1.4, 0.1, 1.0), "#CBD5E0"), anim([IDLE, state("tap", 0.3, trigger="tap", nxt="idle")])]))
    length = 1.3 * (len(path) - 1)
    children.append(obj("Belt", pos=[LINE_X[i], 0.25, 8.0 - length / 2], comps=[
        view("box", (1.0, 0.3, length + 0.6), "#4A5568"),
        comp("MaterialView", texture="belt")]))
    panel = f"{root}/Milestones"
    # Far enough left that a long price stays off the machine's face.
    children.append(obj("Milestones", pos=[LINE_X[i] - 2.6, 0.3, 3.0], comps=[comp(
        "UpgradeItems", _id=i, _costUpgrade=MILESTONE_COSTS[i], _itemsCreator=f"{root}/Machine",
        _achivAnimation=f"{panel}/Achievement", _itemIconProgress=f"{panel}/Icon",
        _levelDisplayText=[f"{panel}/Count{k}" for k in range(3)],
        _costDisplayText=[f"{panel}/Price{k}" for k in range(3)])],
        children=[obj("Achievement", comps=[anim([IDLE, state("achiv", 1.0, trigger="achiv", nxt="idle")])]),
                  obj("Icon", pos=(0, 0.4 + 3 * SLOT_STEP, 0), comps=[comp("Image", sprite="milestone", fillAmount=0)])]
        + milestone_slots(panel, "UpgradeItems")))
    for k, p in enumerate(path[:-1]):
        children.append(obj(f"P{k}", tag="point", pos=p, comps=[collider(0.1)]))
    if STEPPED[i]:
        cut = conveyor_world(i, 1.5)
        children.append(obj("Cutter", pos=cut, comps=[
            collider(0.1), view("box", (1.2, 0.8, 0.3), "#718096", "Cutter"),
            anim([IDLE, state("cut", 0.5, trigger="cut", nxt="idle")]),
            comp("Cutter", candyParticles=[f"{root}/Cutter/SparksLeft", f"{root}/Cutter/SparksRight"],
                 _animator=f"{root}/Cutter")],
            children=[particles("SparksLeft", rate=0, looping=True, play=True),
                      particles("SparksRight", rate=0, looping=True, play=True)]))
        children.append(obj("Sugar", tag="stages", pos=conveyor_world(i, 2.5), comps=[collider(0.1)]))
        grip = conveyor_world(i, 3)
        children.append(obj("Gripper", pos=grip, comps=[
            # Its name stands to the side: over the arm it covered the cutter's.
            collider(0.1), view("cylinder", (0.3, 1.6, 0.3), "#ED8936"),
            anim([IDLE, state("grip", 1.0, trigger="in", nxt="idle",
                              events=[(0.3, "SecondManipulatorActive"), (0.6, "AddMoney")])]),
            comp("Manipulator", _itemsCreator=f"{root}/Machine",
                 _manipulatorAnim=[f"{root}/Gripper", f"{root}/Gripper/SecondArm"]),
            comp("ManipulatorEarn", id=i, _floatingText="/Templates/FloatingText",
                 _lineManager=root, _itemsCreator=f"{root}/Machine")],
            children=[obj("Name", pos=(-0.3, 1.4, -1.1), comps=[text("Gripper", 22, term=True)]),
                      obj("SecondArm", pos=(0.6, 0.4, 0), comps=[
                view("box", (0.8, 0.15, 0.15), "#DD6B20"),
                anim([IDLE, state("swing", 1.0, trigger="in", nxt="idle")])])]))
    else:
        children.append(obj("Glaze", tag="stages", pos=conveyor_world(i, 1.5), comps=[collider(0.1)]))
        children.append(obj("Cream", tag="stages", pos=conveyor_world(i, 2.5), comps=[collider(0.1)]))
    children.append(obj("Storage", pos=storage_pos, comps=[
        view("box", (2.0, 1.0, 1.2), "#D69E2E", "Line storage")],
        children=[
            obj("Manager", pos=(1.4, 0.6, 0), active=False,
                comps=[view("cylinder", (0.5, 1.4, 0.5), "#2B6CB0", "Manager")]),
            obj("HireButton", pos=(1.6, 1.0, 0), comps=[
                collider(0.4), view("billboard", (1.0, 0.5, 0.1), "#38A169", "Hire"),
                button("/Upgrades/HireFactory", "HireFactoryManager", "OpenWindow", i)]),
            label_obj("Count", "0", pos=(-1.5, 0.8, 0), size=32),
            obj("Boxes", pos=(0, 0.95, 0), scale=[0.8, 0.8, 0.8],
                comps=[comp("Image", sprite=SPRITES_BOXES[0])])]))
    children.append(obj("UpgradeMachine", pos=[LINE_X[i] + 2.0, 1.8, 9.2], comps=[
        collider(0.45), view("billboard", (1.1, 0.5, 0.1), "#3182CE", "Upgrade"),
        button("/Upgrades/Factory", "UpgradeFactory", "OpenWindow", i)]))
    children.append(obj("MachineBadge", pos=[LINE_X[i] - 1.6, 2.0, 9.2], comps=[
        comp("NotificationUpgrade", objectClass="Factory", notificationObject=f"{root}/MachineBadge/Mark")],
        children=[obj("Mark", comps=[view("sphere", (0.35, 0.35, 0.35), "#E53E3E", "!")])]))
    children.append(truck(i))
    return obj(f"Line{i}", comps=[comp(
        "FactoryLineSeller", id=i, managerObject=f"{root}/Storage/Manager",
        buttonManager=f"{root}/Storage/HireButton", _storageLineDisplayText=f"{root}/Storage/Count",
        _itemsCreator=f"{root}/Machine", _carStorage=f"{root}/Truck",
        storageBoxesView=f"{root}/Storage/Boxes", storageStagesSprite=SPRITES_BOXES)],
        children=children)


def truck(i):
    root = f"/Factory/Line{i}/Truck"
    origin = [LINE_X[i] + 1.8, 0.5, -1.4]
    target = [0.8 + 0.9 * i, 0.5, -3.2]
    return obj("Truck", pos=origin, comps=[
        collider(size=(1.4, 1.0, 1.0)), view("box", (1.4, 1.0, 1.0), TRUCK_COLORS[i], "Truck"),
        comp("CarStorage", id=i, _storageDisplayText=f"{root}/Load", levelDisplayText=f"{root}/Level",
             carFullBox=f"{root}/Goods", pointFrom=at_world(origin), pointTo=at_world(target))],
        children=[label_obj("Load", "0", pos=(-1.3, 0.1, 0), size=28), label_obj("Level", pos=(0.2, -0.2, -1.7), size=16),
                  obj("Goods", active=False, pos=(0, 0.7, 0),
                      comps=[view("box", (1.0, 0.4, 0.8), "#C68B59")]),
                  obj("Badge", pos=(1.25, 1.55, 0), comps=[
                      comp("NotificationUpgrade", objectClass="Car", notificationObject=f"{root}/Badge/Mark")],
                      children=[obj("Mark", comps=[view("sphere", (0.35, 0.35, 0.35), "#E53E3E", "!")])]),
                  obj("Upgrade", pos=(1.5, 0.8, 0), comps=[
                      collider(0.45), view("billboard", (1.1, 0.5, 0.1), "#3182CE", "Upgrade"),
                      button("/Upgrades/Truck", "CarStorageUpgrade", "OpenCaerUpgradeWindow", i)])])


def factory():
    # Entry e stands over factory line e, for the lines 1 to 4.
    bought = range(1, LINES)
    entries = [obj(f"Entry{e}", pos=[LINE_X[e], 0.1, 4.5], children=[
        obj("Locked", children=[label_obj("Price", pos=(0, 1.2, 0)), label_obj("Unlock", pos=(0, 3.0, 0))]),
        obj("Buy", active=False, pos=(0, 1.4, 0), comps=[
            collider(0.8), view("billboard", (1.6, 0.8, 0.1), "#38A169", "Buy line"),
            button("/Factory", "FactoryManager", "BuyFactory", e)]),
        obj("Dark", comps=[view("box", (4.0, 0.2, 9.0), "#2D3748", "Locked line")])]) for e in bought]
    lines = [factory_line(i) for i in range(LINES)]
    for i in range(1, LINES):
        lines[i]["active"] = False

    def per_entry(path):
        return [None] + [f"/Factory/Entry{e}/{path}" for e in bought]

    return obj("Factory", pos=WORLD_ORIGIN, comps=[comp(
        "FactoryManager", _factoryPrice=FACTORY_PRICE, levelToOpen=LEVEL_TO_OPEN,
        priceDisplayText=per_entry("Locked/Price"), levelDisplayText=per_entry("Locked/Unlock"),
        _unloksItems=per_entry("Locked"), _unlokedItems=per_entry("Buy"),
        _factoryObjects=[f"/Factory/Line{i}" for i in range(LINES)],
        _factoryBlackObjects=per_entry("Dark"))],
        children=lines + entries)


def main_storage():
    return obj("Logistics", pos=WORLD_ORIGIN, children=[
        obj("MainStorage", pos=[2.6, 1.0, -4.5], comps=[
            view("box", (5.0, 2.0, 2.0), "#B7791F", "Main storage"),
            comp("MainStorage", id=0, _costUpgrade=MAIN_STORAGE_FIRST_PRICE,
                 emptyStorageMessage="/Logistics/MainStorage/Empty",
                 _mainStorageDisplayText="/Logistics/MainStorage/Stock",
                 _shopMainStorageDisplayText="/Shop/StockLabel",
                 levelDisplayText="/Logistics/MainStorage/Level",
                 shopStorageView="/Shop/StockPicture",
                 stageShopView=[f"shelf_{k}" for k in range(6)])],
            # The stock, its level and Empty! stacked clear of each other on
            # the screen: each a step up the camera's view (it looks down 48°).
            children=[label_obj("Stock", "0", pos=(0, 1.4, 0), size=36),
                      label_obj("Level", pos=(0, 1.4 + 1.8 * 0.67, 1.8 * 0.74)),
                      obj("Empty", pos=(0, 1.4 + 3.3 * 0.67, 3.3 * 0.74), comps=[text("Empty!", 30, "#C53030FF", term=True)]),
                      obj("Upgrade", pos=(2.0, 2.4, 0), comps=[
                          collider(0.5), view("billboard", (1.2, 0.5, 0.1), "#3182CE", "Upgrade"),
                          button("/Upgrades/MainStorage", "UpgradeMainStorage", "OpenWindow")]),
                      obj("Badge", pos=(-2.0, 2.4, 0), comps=[
                          comp("NotificationUpgrade", objectClass="Storage",
                               notificationObject="/Logistics/MainStorage/Badge/Mark")],
                          children=[obj("Mark", comps=[view("sphere", (0.35, 0.35, 0.35), "#E53E3E", "!")])])]),
        obj("Road", pos=[-12, 0.02, -2.4], comps=[view("plane", (34, 0.02, 2.2), "#A0AEC0")])])


SHOP_LINES = 4
SHOP_X = [10 + 5 * j for j in range(SHOP_LINES)]
SALE_SECONDS = BALANCE["saleSeconds"]
COST_BUY_LINE = BALANCE["costBuyLine"]
# The first checkout's manager closes the tutorial, which holds the camera over
# the shop with the player's money spent on the seller: it is free (and sold
# for money only, never for an ad).
COST_SELLER_MANAGER = BALANCE["costSellerManager"]
EXPAND_PRICE = BALANCE["expandPrice"]


def buyer(j, k):
    root = f"/Shop/Line{j}/Buyer{k}"
    colors = ["#F56565", "#48BB78", "#4299E1", "#ED64A6", "#ECC94B", "#9F7AEA"]
    return obj(f"Buyer{k}", pos=[0.8 if k % 2 else -0.8, 0, -7.5 - 1.1 * k], comps=[
        view("cylinder", (0.5, 1.5, 0.5), colors[k]),
        comp("NavAgent", speed=2.5),
        anim([IDLE, state("walk", 1.0, loop=True), state("pick", 0.5, trigger="pick", nxt="idle"),
              state("happy", 0.8, trigger="happy", nxt="idle"), state("sad", 0.8, trigger="sad", nxt="idle")]),
        comp("Buyer", _bag=f"{root}/Bag", emojiParticle=[f"{root}/Emoji{e}" for e in range(6)])],
        children=[obj("Bag", active=False, pos=(0.35, 0.6, 0), comps=[view("box", (0.3, 0.35, 0.2), "#F6AD55")])]
        + [particles(f"Emoji{e}", pos=(0, 1.9, 0)) for e in range(6)])


def shop_line(j):
    root = f"/Shop/Line{j}"
    points = [[0, 0, -6.0 + 1.2 * k] for k in range(8)]
    world_points = [[SHOP_X[j] + p[0], p[1], p[2]] for p in points]
    return obj(f"Line{j}", pos=[SHOP_X[j], 0, 0], active=(j == 0), comps=[comp(
        "ShopLine", _id=j, _managerTimer=SALE_SECONDS[j], coastSellerManager=COST_SELLER_MANAGER[j],
        _manager=f"{root}/Seller", _managerTimerDisplay=f"{root}/Counter/TimerBar",
        _coinTextPrefab="/Templates/Coin", sellerManager=f"{root}/ManagerFigure",
        buttonSellerManager=f"{root}/HireManager", _levelDisplayText=f"{root}/Counter/Level",
        upgradeParticle=f"{root}/Upgrade", _buyers=[f"{root}/Buyer{k}" for k in range(6)],
        _points=[at_world(p) for p in world_points])],
        children=[
            obj("Counter", pos=[1.2, 0.5, -1.2], comps=[view("box", (1.2, 1.0, 2.0), "#805AD5", f"Checkout {j + 1}")],
                children=[obj("TimerBar", pos=(0, 0.75, 0.4), scale=[0.9, 0.3, 1],
                              comps=[comp("Image", sprite="bar", fillAmount=0)]),
                          # Over the checkout's back, below the manager's label, clear
                          # of the Russian Upgrade and Manager signs beside it.
                          label_obj("Level", pos=(-0.3, 0.9, 0.8), size=16)]),
            obj("Seller", pos=[2.2, 0, -1.2], comps=[
                view("cylinder", (0.5, 1.6, 0.5), "#2C5282"),
                anim([IDLE, state("serve", 1.0, trigger="next", nxt="idle")])]),
            # In front of the seller: further back, its name plate met the next
            # checkout's Upgrade sign on the screen.
            obj("ManagerFigure", pos=[2.2, 0, 1.0], active=False,
                comps=[view("cylinder", (0.5, 1.6, 0.5), "#2B6CB0", "Manager")]),
            # A size under the Upgrade sign's: between two checkouts' Sell signs
            # on a row, the Russian one met them toward a desktop's sides.
            obj("HireManager", pos=[-1.35, 1.3, -1.2], comps=[
                collider(0.4), view("billboard", (1.0, 0.45, 0.1), "#3182CE", "Manager"),
                button("/Upgrades/Seller", "UpgradesManager", "OpenSellerManagerWindow", j)]),
            # A sign's height above the manager's, so the two stand apart on the
            # screen, and a little left of it: on a desktop's right, the Russian
            # sign reached the checkout's level.
            obj("UpgradeSeller", pos=[-1.6, 2.6, -1.2], comps=[
                collider(0.4), view("billboard", (1.1, 0.5, 0.1), "#805AD5", "Upgrade"),
                button("/Upgrades/Seller", "UpgradesManager", "OpenSellerWindow", j)]),
            obj("Badge", pos=[-0.95, 2.95, -1.2], comps=[
                comp("NotificationUpgrade", objectClass="Shop", shopLine=root,
                     notificationObject=f"{root}/Badge/Mark")],
                children=[obj("Mark", comps=[view("sphere", (0.35, 0.35, 0.35), "#E53E3E", "!")])]),
            # Over the checkout's front: lower down, the tutorial's panel covers it.
            obj("Sell", pos=[1.2, 1.8, -2.0], comps=[
                collider(0.5), view("billboard", (1.2, 0.6, 0.1), "#38A169", "Sell"),
                button(root, "ShopLine", "SellButton")]),
            particles("Upgrade", pos=(1.2, 1.5, -1.2), rate=30)]
        + [buyer(j, k) for k in range(6)])


def shop():
    lines = [shop_line(j) for j in range(SHOP_LINES)]
    extra = []
    for j in range(SHOP_LINES):
        extra.append(obj(f"Buy{j}", pos=[SHOP_X[j] + 1.2, 1.2, -1.2], active=(j == 0), comps=[
            collider(0.7), view("billboard", (1.6, 0.8, 0.1), "#D69E2E", "Open checkout"),
            button("/Shop", "OpenShopLine", "BuyShopLine", j)],
            children=[label_obj("Price", pos=(0, 0.8, 0))]))
        extra.append(obj(f"Area{j}", active=(j == 0), pos=[SHOP_X[j], 0, 0],
                         comps=[view("box", (4.6, 0.05, 12), "#FBD38D")]))
        # The expansion shows one floor, the one of its level, under every open area.
        extra.append(obj(f"Floor{j}", active=(j == 0), pos=[(SHOP_X[0] + SHOP_X[j]) / 2, 0.01, 0],
                         comps=[view("plane", (5.0 * (j + 1) - 0.2, 0.02, 12), "#FEEBC8")]))
        extra.append(obj(f"Tablet{j}", pos=[SHOP_X[j], 2.8, 3.5],
                         comps=[view("billboard", (2.0, 0.8, 0.1), "#E53E3E", "SALE")]))
    # The expansion puts the wall at local x 1.8 - level: the rig turns each
    # step into one shop line's width toward higher x, so the wall stands right
    # of the last open area.
    step = SHOP_X[1] - SHOP_X[0]
    # Where the expand control stands at each level: past the wall, in the
    # room it opens, level with the checkouts (nearer the front it sinks
    # under the buttons at the bottom of a phone).
    expand_at = [[SHOP_X[k] + 5.2, 0.6, -2.6] for k in range(SHOP_LINES - 1)]
    extra.append(obj("WallRig", pos=[SHOP_X[0] + 2.5 + 1.8 * step, 1.5, 0], scale=[-step, 1, 1], children=[
        obj("Wall", pos=[1.8, 0, 0], comps=[
            view("box", (0.3 / step, 3.0, 12), "#E2E8F0"), comp("ParticleSystem", emissionRate=20)])]))
    extra.append(obj("ExpandButton", pos=expand_at[0], comps=[
        collider(0.7), view("billboard", (1.8, 0.8, 0.1), "#DD6B20", "Expand"),
        button("/Shop", "ExpandShop", "OpenWindow")],
        children=[label_obj("Price", pos=(0, -1.1, 0))]))
    panel = "/Shop/Milestones"
    extra.append(obj("Milestones", pos=[7.5, 1.0, 3.0], comps=[comp(
        "UpgradeShopLine", _costUpgrade=SHOP_MILESTONE_COSTS, _iconInner=f"{panel}/Icon",
        _achivAnimation=f"{panel}/Achievement", _particleManager=f"{panel}/Effect",
        _managerTimerDisplayText=f"{panel}/ManagerTime",
        _levelDisplayText=[f"{panel}/Count{k}" for k in range(3)],
        _costDisplayText=[f"{panel}/Price{k}" for k in range(3)],
        _shopLineObjects=[f"/Shop/Decor{k}" for k in range(2)],
        _shopShowObjects=[f"/Shop/Decor{k}/Show" for k in range(2)],
        _shopHideObjects=[f"/Shop/Decor{k}/Hide" for k in range(2)])],
        children=[obj("Achievement", comps=[anim([IDLE, state("achiv", 1.0, trigger="achiv", nxt="idle")])]),
                  obj("Icon", pos=(0, 0.4 + 3 * SLOT_STEP, 0), comps=[comp("Image", sprite="milestone", fillAmount=0)]),
                  particles("Effect", pos=(0, 1.0, 0)), label_obj("ManagerTime", pos=(0, 0.9 + 3 * SLOT_STEP, 0), size=22)]
        + milestone_slots(panel, "UpgradeShopLine")))
    for k in range(2):
        extra.append(obj(f"Decor{k}", pos=[SHOP_X[k] + 1.5, 0, 4.5], children=[
            obj("Show", active=False, comps=[view("box", (1.0, 1.8, 0.6), "#F687B3", "Showcase")]),
            obj("Hide", comps=[view("box", (1.0, 0.4, 0.6), "#CBD5E0")])]))
    extra.append(obj("StockLabel", pos=[7.5, 2.5, -4.0], comps=[text("0", 30)]))
    extra.append(obj("StockPicture", pos=[7.5, 1.5, -4.0], comps=[comp("Image", sprite="shelf_0")]))
    details = [{"price": EXPAND_PRICE[j], "ShopDetails": f"/Shop/Area{j}", "Floor": f"/Shop/Floor{j}",
                "UIButton": f"/Shop/Buy{j}", "SaleTablet": f"/Shop/Tablet{j}",
                "UISaleTablet": f"/Shop/Tablet{j}"} for j in range(SHOP_LINES)]
    return obj("Shop", pos=WORLD_ORIGIN, comps=[
        comp("OpenShopLine", _shopLines=[f"/Shop/Line{j}" for j in range(SHOP_LINES)],
             costBuyLine=COST_BUY_LINE,
             priceDisplayText=[None] + [f"/Shop/Buy{j}/Price" for j in range(1, SHOP_LINES)],
             buyLineButton=[f"/Shop/Buy{j}" for j in range(SHOP_LINES)],
             sellerTapButton=[f"/Shop/Line{j}/Sell" for j in range(SHOP_LINES)],
             sallerManagerButtons=[f"/Shop/Line{j}/HireManager" for j in range(SHOP_LINES)],
             lineManagerUI=[f"/Shop/Line{j}/ManagerFigure" for j in range(SHOP_LINES)]),
        comp("ExpandShop", shopDetails=details, priceDisplayText="/Ui/Windows/Expand/Price",
             priceWorldSpaceButtonText="/Shop/ExpandButton/Price", expandShopWindow="/Ui/Windows/Expand",
             worldSpaceButton="/Shop/ExpandButton",
             worldSpaceButtonPosition=expand_at,
             _button="/Ui/Windows/Expand/Buy", adsButton="/Ui/Windows/Expand/Ads", wallTransform="/Shop/WallRig/Wall", dustWall="/Shop/WallRig/Wall"),
        comp("Statistics", statisticWrapper="/Ui/Windows/Stats",
             totalIncomeDisplayText="/Ui/Windows/Stats/Income",
             profitBuyerDisplayText="/Ui/Windows/Stats/Profit",
             productionDisplayText="/Ui/Windows/Stats/Production",
             timeCheckoutDisplayText="/Ui/Windows/Stats/Checkout",
             _shopLine=[f"/Shop/Line{j}" for j in range(SHOP_LINES)],
             _itemsCreator=[f"/Factory/Line{i}/Machine" for i in range(LINES)])],
        children=lines + extra)


def window(name, title, children=(), size=(900, 900), extra=(), active=False):
    heading = obj("Title", comps=[place((0.5, 1), (0, -70), (size[0] - 80, 90)), text(title, 44, term=True)])
    return obj(name, active=active, comps=[place((0.5, 0.5), (0, 0), size), comp("Image", sprite="window")]
               + list(extra), children=[heading] + list(children))


# Popups the game opens and closes by animation only: at rest they are hidden.
POPUP = [state("idle", 1.0, loop=True, hidden=True), state("show", 0.6, trigger="show", nxt="open"),
         state("open", 1.0, loop=True), state("hide", 0.4, trigger="hide", nxt="idle")]
# One that closes by itself a few seconds after it opened.
POPUP_BRIEF = [state("idle", 1.0, loop=True, hidden=True), state("show", 0.6, trigger="show", nxt="open"),
               state("open", 2.4, nxt="idle")]


def ui_button(name, anchor, offset, size, caption, target, component, op, *args):
    return obj(name, comps=[place(anchor, offset, size), comp("Image", sprite="button"), text(caption, 34, term=True),
                            button(target, component, op, *args)])


def windows():
    expand = window("Expand", "Expand the shop", children=[
        obj("Price", comps=[place((0.5, 0.5), (0, 80), (500, 80)), text("", 40)]),
        ui_button("Buy", (0.5, 0.5), (0, -120), (360, 110), "Buy", "/Shop", "ExpandShop", "BuyExpandShopButton"),
        ui_button("Close", (0.5, 0.5), (0, -260), (300, 90), "Close", "/Shop", "ExpandShop", "OpenWindow"),
        ad_button("Ads", -380, 6)])
    stats = window("Stats", "Statistics", children=[
        row for k, (n, c) in enumerate([("Income", "Income"), ("Profit", "Per customer"),
                                        ("Production", "Production"), ("Checkout", "Sale time")])
        for row in line(n, "", 200 - 100 * k, caption=c)] + [
        ui_button("Close", (0.5, 0.5), (0, -260), (300, 90), "Close", "/Shop", "Statistics", "OpenCloseWindow")])
    return obj("Windows", comps=[place((0.5, 0.5), (0, 0), (1080, 1920))],
               children=[expand, stats] + upgrade_windows() + progression_windows())


SELLER_HIRE_NOTE = "managers"
FACTORY_MANAGER_PRICE = BALANCE["factoryManagerPrice"]
MILESTONE_COSTS = BALANCE["milestoneCosts"]
SHOP_MILESTONE_COSTS = BALANCE["shopMilestoneCosts"]


def line(name, value, y, size=36, caption=None):
    """A row of a window: the game's value, after a caption when it has one."""
    if caption is None:
        return [obj(name, comps=[place((0.5, 0.5), (0, y), (760, 70)), text(value, size)])]
    return [obj(f"{name}Caption", comps=[place((0.5, 0.5), (-200, y), (360, 70)),
                                         text(caption, size - 4, "#4A5568FF", term=True)]),
            obj(name, comps=[place((0.5, 0.5), (190, y), (400, 70)), text(value, size)])]


def bar(name, y):
    return obj(name, comps=[place((0.5, 0.5), (0, y), (700, 40)), comp("Image", sprite="bar", fillAmount=0)])


def window_button(name, y, caption, target, component, op, *args, x=0):
    return obj(name, comps=[place((0.5, 0.5), (x, y), (340, 110)), comp("Image", sprite="buy_on"),
                            text(caption, 34, term=True), button(target, component, op, *args)])


# Rewarded-ad offers: bound to the ad flow once it is in the scene.
AD_FLOW = "/Monetisation/Ads"


def ad_button(name, y, reward):
    binding = [] if AD_FLOW is None else [{"target": AD_FLOW, "component": "MAXReward",
                                            "op": "AdsGetReward", "args": [str(reward)]}]
    return obj(name, comps=[place((0.5, 0.5), (0, y), (340, 110)), comp("Image", sprite="ad"),
                            text("Watch ad", 34, term=True), comp("Button", onClick=binding)])


ROW_CAPTIONS = {"Speed": "Speed", "Earning": "Earning", "Next": "Next level", "Price": "Price",
                "Qty": "Quantity", "Volume": "Volume", "Timer": "Trip time", "Capacity": "Capacity"}


def upgrade_window(name, title, rows, buy, close, extra=(), reward=None):
    kids = []
    for k, n in enumerate(rows):
        kids += line(n, "", 260 - 80 * k, caption=ROW_CAPTIONS.get(n))
    kids.append(bar("Progress", -122))
    # The paid upgrade and its ad variant side by side.
    kids.append(window_button("Buy", -200, "Upgrade", *buy, x=-190 if reward is not None else 0))
    kids.append(window_button("Close", -330, "Close", *close))
    kids[-1]["components"][0]["fields"]["size"] = [260, 110]
    # The buy button pressed ten times, or as often as the money covers.
    here = f"/Ui/Windows/{name}"
    for bulk, count, x in (("Buy10", 10, -310), ("BuyMax", 0, 310)):
        kids.append(obj(bulk, comps=[place((0.5, 0.5), (x, -330), (240, 110)), comp("Image", sprite="buy_on"),
                                     text("", 28), button(f"{here}/{bulk}", "BulkUpgrade", "Buy"),
                                     comp("BulkUpgrade", window=buy[0], count=count,
                                          priceDisplayText=f"{here}/{bulk}")]))
    kids.extend(extra)
    if reward is not None:
        kids.append(ad_button("Ads", -200, reward))
        kids[-1]["components"][0]["fields"]["offset"] = [190, -200]
    return window(name, title, children=kids)


def upgrades():
    seller_rows = ["Level", "Speed", "Earning", "Next", "Price"]
    w = "/Ui/Windows"
    objs = [
        obj("Seller", comps=[
            comp("SoundSource"), comp("AudioManager", _audioSource="/Upgrades/Seller", clips=["window", "upgrade"]),
            comp("UpgradesManager", sallerUpgardeWindow=f"{w}/Seller", sallerManagerWindow=f"{w}/ShopManager",
                 buttonHire=f"{w}/ShopManager/Buy", buttonAds=f"{w}/ShopManager/Ads",
                 progressValueDisplay=f"{w}/Seller/Progress", buttonUpgrade=f"{w}/Seller/Buy",
                 _shopLine=[f"/Shop/Line{j}" for j in range(SHOP_LINES)],
                 sellerSpeedDisplayText=f"{w}/Seller/Speed", sellerCoastDisplayText=f"{w}/Seller/Earning",
                 nextSellerCoastDisplayText=f"{w}/Seller/Next", priceUpgradeDisplayText=f"{w}/Seller/Price",
                 levelDisplayText=f"{w}/Seller/Level", priceManaderDisplayText=f"{w}/ShopManager/Price")]),
        obj("Factory", comps=[
            comp("SoundSource"), comp("AudioManager", _audioSource="/Upgrades/Factory", clips=["window", "upgrade"]),
            comp("UpgradeFactory", upgradeFactoryWindow=f"{w}/Factory", progressValueDisplay=f"{w}/Factory/Progress",
                 buttonUpgrade=f"{w}/Factory/Buy", speedProductionDisplayText=f"{w}/Factory/Speed",
                 qtyProductionDisplayText=f"{w}/Factory/Qty", priceDisplayText=f"{w}/Factory/Price",
                 nextLevelDisplayText=f"{w}/Factory/Next", levelDisplayText=f"{w}/Factory/Level",
                 _itemsCreator=[f"/Factory/Line{i}/Machine" for i in range(LINES)])]),
        obj("Truck", comps=[
            comp("SoundSource"), comp("AudioManager", _audioSource="/Upgrades/Truck", clips=["window", "upgrade"]),
            comp("CarStorageUpgrade", upgradeWindow=f"{w}/Truck", progressValueDisplay=f"{w}/Truck/Progress",
                 _levelDisplayText=f"{w}/Truck/Level", _carStorageVolume=f"{w}/Truck/Volume",
                 _carStorageTimer=f"{w}/Truck/Timer", _coastDisplayText=f"{w}/Truck/Price",
                 buttonUpgrade=f"{w}/Truck/Buy", car=[f"/Factory/Line{i}/Truck" for i in range(LINES)])]),
        obj("MainStorage", comps=[
            comp("SoundSource"), comp("AudioManager", _audioSource="/Upgrades/MainStorage", clips=["window", "upgrade"]),
            comp("UpgradeMainStorage", mainStorageWindow=f"{w}/MainStorage", levelDisplayText=f"{w}/MainStorage/Level",
                 maxCopacityDisplayText=f"{w}/MainStorage/Capacity", costUpgradeDisplayText=f"{w}/MainStorage/Price",
                 progressValueDisplay=f"{w}/MainStorage/Progress", buttonUpgrade=f"{w}/MainStorage/Buy")]),
        obj("HireFactory", comps=[
            comp("SoundSource"), comp("AudioManager", _audioSource="/Upgrades/HireFactory", clips=["window", "upgrade"]),
            comp("HireFactoryManager", priceDisplayText=f"{w}/HireFactory/Price", hireManagerWindow=f"{w}/HireFactory",
                 hireButton=f"{w}/HireFactory/Buy", adsHireButton=f"{w}/HireFactory/Ads",
                 lineManagers=[f"/Factory/Line{i}" for i in range(LINES)],
                 priceFactoryHireManager=FACTORY_MANAGER_PRICE)]),
        obj("General", comps=[comp(
            "GeneralUpgrades", generalUpgardeButton="/Ui/Cheapest", mainImage="/Ui/Cheapest/Picture",
            arrowIcon="/Ui/Cheapest/Arrow", priceDisplayText="/Ui/Cheapest/Price",
            levelDisplayText="/Ui/Cheapest/Level", targetDisplayText="/Ui/Cheapest/Target", shopUpgradeImages="seller", carUpgradeImages="truck",
            mainStorage="storage", factoryUpgradeImages=[f"machine{i}" for i in range(LINES)])]),
    ]
    return obj("Upgrades", children=objs)


def upgrade_windows():
    # The windows share one place on the screen and are drawn in this order:
    # the seller's two come last, so the ones the tutorial opens are never
    # under a window the player opened on the way (the machine's, the truck's).
    return [
        upgrade_window("Factory", "Machine", ["Level", "Speed", "Qty", "Next", "Price"],
                       ("/Upgrades/Factory", "UpgradeFactory", "UpgradeFactoryButton"),
                       ("/Upgrades/Factory", "UpgradeFactory", "CloseWindow"), reward=4),
        upgrade_window("Truck", "Truck", ["Level", "Volume", "Timer", "Price"],
                       ("/Upgrades/Truck", "CarStorageUpgrade", "UpgradeStorage"),
                       ("/Upgrades/Truck", "CarStorageUpgrade", "CloseWindow"), reward=0),
        upgrade_window("MainStorage", "Main storage", ["Level", "Capacity", "Price"],
                       ("/Upgrades/MainStorage", "UpgradeMainStorage", "UpgradeButton"),
                       ("/Upgrades/MainStorage", "UpgradeMainStorage", "CloseWindow"), reward=5),
        window("HireFactory", "Line manager", children=[
            *line("Price", "", 120, caption="Price"),
            window_button("Buy", -40, "Hire", "/Upgrades/HireFactory", "HireFactoryManager", "HireButton"),
            ad_button("Ads", -170, 3),
            window_button("Close", -300, "Close", "/Upgrades/HireFactory", "HireFactoryManager", "CloseWindow")]),
        upgrade_window("Seller", "Seller", ["Level", "Speed", "Earning", "Next", "Price"],
                       ("/Upgrades/Seller", "UpgradesManager", "UpgradeSeller"),
                       ("/Upgrades/Seller", "UpgradesManager", "CloseWindow"), reward=1),
        window("ShopManager", "Shop manager", children=[
            *line("Price", "", 120, caption="Price"),
            window_button("Buy", -40, "Hire", "/Upgrades/Seller", "UpgradesManager", "HireManagerButton"),
            ad_button("Ads", -170, 2),
            window_button("Close", -300, "Close", "/Upgrades/Seller", "UpgradesManager", "CloseWindow")]),
    ]


def systems():
    return obj("Systems", children=[
        obj("Wallet", comps=[comp("Wallet")]),
        obj("PlayerData", comps=[comp("PlayerData")]),
        obj("Cursor", comps=[comp("CursorView", cursorTexture="hand", cursorMode="Auto", hotSpot=[6, 1])]),
        obj("FBAnalytic", comps=[comp("FBAnalytic")]),
        obj("AdjustCustom", comps=[comp("AdjustCustom")]),
        obj("PushNatification", comps=[comp("PushNatification")]),
        obj("Audio", comps=[comp("SoundSource"),
                            comp("AudioManager", _audioSource="/Systems/Audio",
                                 clips=["button", "upgrade", "sale", "bonus", "level"])]),
    ])


def recorder():
    # Kept through scene loads; a later copy removes itself.
    return obj("Recorder", comps=[comp("AppMetEvents")])


def purchaser():
    # Kept through scene loads like the recorder, so it stands alone at the
    # top: a load keeps the whole top-level object it sits in.
    return obj("Purchaser", comps=[comp("Purchaser")])


def camera():
    # Borders: the largest x first. Vertical drags keep the depth.
    return obj("Camera", pos=CAMERA_START, rot=[46, 0, 0],
               comps=[comp("Camera", fieldOfView=45), comp("SoundSource"),
                      comp("CameraScript", isBlockZ=True, _borders=[26.0, -30.0])])


TUTORIAL_TEXTS = [
    "Welcome to your sweet factory! Press Next.",
    "",
    "Tap the machine to bake a cake.",
    "Tap the truck to carry the cakes to the main storage.",
    "Tap Sell at the checkout to sell to your customers.",
    "Open the seller's upgrade window and upgrade.",
    "Upgrades make every sale earn more.",
    "Hire a manager and the checkout sells by itself.",
    "",
    "Well done! Keep growing your business.",
]
# The camera's x for each tutorial step: over factory line 0 while the step
# asks for its machine or its truck (the truck stands at x -26.2 until it is
# tapped), over the first checkout for the sale and its upgrades. The finished
# tutorial goes back to line 0, where the player goes on baking.
TUTORIAL_CAMERA_X = [-26, -26, -26, -26, 10, 10, 10, 10, 10, -26]
# Paid at levels 2, 3, ...; past the end the last entry stands.
LEVEL_REWARDS = BALANCE["levelRewards"]
DAILY_REWARDS = BALANCE["dailyRewards"]
PACK_OPS = ["Buy_Money_099", "Buy_Money_299", "Buy_Money_499", "Buy_Money_999", "Buy_Money_1999"]


def small(name, anchor, offset, size, value="", font=32):
    return obj(name, comps=[place(anchor, offset, size), text(value, font)])


def hud():
    h = "/Ui/Hud"
    hud_obj = obj("Hud", comps=[place((0.5, 1), (0, -100), (1080, 200)), comp(
        "GameUI", MoneyDisplayText=f"{h}/Money", LevelDisplayText=f"{h}/Level",
        statisticLevelDisplayText="/Ui/Windows/Business/Level",
        levelUpTimerDisplayText=f"{h}/Countdown/Timer",
        levelRewardDisplayText="/Ui/Windows/Reward/Amount",
        allLevelRewardText="/Ui/Windows/AllReward/Message",
        _levelWrappers=[f"{h}/AdOffer", f"{h}/Countdown"],
        _levelWrapperHeader=[f"{h}/Collecting", f"{h}/LevelUp", f"{h}/LevelUpGlow"],
        _levelProgressImage=f"{h}/Progress", buttonsStage=["buy_on", "buy_off"],
        tutorialObject="/Ui/Tutorial", shopWindow="/Ui/Windows/Packs",
        freeMoneyWrapper="/Ui/Windows/FreeMoney", businessWrapper="/Ui/Windows/Business",
        levelUpNatification=f"{h}/Badge", _levelRewardAnimator="/Ui/Windows/Reward",
        allLevelRewardAnimator="/Ui/Windows/AllReward", allLevelRewardsMoney=LEVEL_REWARDS,
        rewardDisplayText="/Ui/Windows/FreeMoney/Get", noticeDisplayText="/Ui/Notice")],
        children=[
            small("Money", (0.5, 0.5), (0, 10), (420, 90), "0", 54),
            # Wide enough for "Уровень 12" on one line.
            small("Level", (0, 0.5), (130, 20), (240, 80), "", 30),
            obj("Progress", comps=[place((0, 0.5), (120, -40), (200, 24)),
                                   comp("Image", sprite="bar", fillAmount=0)]),
            # The level-up offer on the row below the level, wide enough for
            # "Новый уровень!" on one line with its badge past the text.
            obj("Collecting", comps=[place((0, 0.5), (170, -95), (120, 60)), text("...", 28)]),
            obj("LevelUp", active=False, comps=[place((0, 0.5), (170, -95), (300, 80)),
                                                comp("Image", sprite="buy_on"), text("Level up!", 28, term=True),
                                                button("/Ui/Hud", "GameUI", "LevelUpButton")]),
            obj("LevelUpGlow", active=False, comps=[place((0, 0.5), (170, -95), (310, 90)),
                                                    comp("ParticleSystem", looping=True)]),
            obj("Badge", active=False, comps=[place((0, 0.5), (320, -55), (40, 40)), comp("Image", sprite="badge")]),
            # Wide enough for "Level up (ad)" on one line at the smallest type.
            obj("AdOffer", comps=[place((1, 0.5), (-190, 40), (360, 90)), comp("Image", sprite="ad"),
                                  text("Level up (ad)", 22, term=True), ad_button_binding(8)]),
            obj("Countdown", active=False, comps=[place((1, 0.5), (-130, 40), (220, 90))],
                children=[small("Timer", (0.5, 0.5), (0, 0), (200, 60), "", 30)]),
            # Large enough for the icon and its caption under it at the
            # smallest type ("Бизнес"), above the offline earnings' button
            # and the settings gear.
            obj("ShopButton", comps=[place((1, 0.5), (-64, -58), (124, 100)), comp("Image", sprite="shop"),
                                     text("$", 26), button("/Ui/Hud", "GameUI", "OpenShopWindow")]),
            obj("FreeMoneyButton", comps=[place((1, 0.5), (-194, -58), (124, 100)), comp("Image", sprite="gift"),
                                          text("Gift", 26, term=True), button("/Ui/Hud", "GameUI", "OpenFreeMoneyWrapper")]),
            obj("BusinessButton", comps=[place((1, 0.5), (-324, -58), (124, 100)), comp("Image", sprite="chart"),
                                         text("Biz", 26, term=True), button("/Ui/Hud", "GameUI", "OpenBusinessWrapper")]),
        ])
    return obj("Ui", children=[
        hud_obj,
        ui_button("OpenStats", (1, 0), (-120, 120), (200, 100), "Stats", "/Shop", "Statistics", "OpenCloseWindow"),
        obj("Cheapest", comps=[place((0, 0), (170, 130), (300, 160)), comp("Image", sprite="buy_on"),
                               button("/Upgrades/General", "GeneralUpgrades", "Upgrade")],
            children=[obj("Picture", comps=[place((0.2, 0.5), (0, 0), (90, 90)), comp("Image", sprite="machine0")]),
                      obj("Arrow", comps=[place((0.9, 0.8), (0, 0), (50, 50)), comp("Image", sprite="arrow_up")]),
                      obj("Price", comps=[place((0.65, 0.35), (0, 0), (180, 60)), text("", 30)]),
                      obj("Level", comps=[place((0.65, 0.75), (0, 0), (180, 50)), text("", 26)]),
                      # What the button buys by name ("Truck 2"), which the page
                      # writes on its note above the button.
                      obj("Target", active=False, comps=[place((0.5, 1), (0, 20), (300, 40)), text("", 26)])]),
        obj("Pointer", comps=[place((0.5, 0.5), (0, 0), (120, 120)),
                              comp("TerminalPointer", Target="/Factory/Entry1", innerArrow="/Ui/Pointer/Arrow")],
            children=[obj("Arrow", active=False, comps=[place((0.5, 0.5), (0, 0), (100, 100)),
                                                         comp("Image", sprite="arrow")])]),
        obj("OfflineButton", active=False, comps=[place((0.5, 1), (0, -260), (360, 100)), comp("Image", sprite="gift"),
                                                  button("/Progression/Offline", "OfflineEarning", "OpenOfflineEarnWrapper")],
            # The amount right of the gift, which the button wears at its left.
            children=[small("Amount", (0.5, 0.5), (40, 0), (260, 80), "", 30)]),
        tutorial_panel(),
        windows(),
        # What a refused press lacks, over everything for a moment: below the
        # page's own chips at the top left (the reminder offer covered it).
        obj("Notice", active=False, comps=[place((0.5, 1), (0, -430), (900, 90)),
                                           comp("Image", sprite="panel", color="#1F2937E6"),
                                           text("", 34, "#FFFFFFFF")])])


def ad_button_binding(reward):
    if AD_FLOW is None:
        return comp("Button", onClick=[])
    return button(AD_FLOW, "MAXReward", "AdsGetReward", reward)


def tutorial_panel():
    # The panel is the tutorial's own object, active in the scene so that the
    # machines and trucks find it: it removes itself on a game where it is
    # done and hides itself when it ends.
    tutorial = comp(
        "Tutorial", background="/Ui/Tutorial/Background", tutorialDisplayText="/Ui/Tutorial/Text",
        tutorialTapAnimator="/Ui/Tutorial/TapHint", tapGlobalWrapper="/Ui/Tutorial/GlobalHint",
        tutorialText=TUTORIAL_TEXTS, cameraPosition=TUTORIAL_CAMERA_X,
        openButtonComponent=["/Shop/Line0/UpgradeSeller", "/Shop/Line0/HireManager"],
        # Only the seller's windows: every other window the player may open
        # during the tutorial (the machine's, the truck's) closes as usual.
        closeUpgradeButtons=["/Ui/Windows/Seller/Close", "/Ui/Windows/ShopManager/Close"])
    return obj("Tutorial", comps=[
        # Its top stays below the first line's truck on a 9:16 screen (the
        # layout's own), where the truck is the third step's target.
        place((0.5, 0), (0, 390), (1000, 240)), comp("Image", sprite="panel"),
        anim([IDLE, state("show", 0.5, trigger="show", nxt="idle"), state("hide", 0.5, trigger="hide", nxt="away"),
              state("away", 1.0, loop=True, hidden=True)]),
        tutorial],
               children=[small("Text", (0.5, 0.66), (0, 0), (940, 120), "", 34),
                         obj("Next", comps=[place((0.75, 0.2), (0, 0), (260, 90)), comp("Image", sprite="buy_on"),
                                            text("Next", 32, term=True), button("/Ui/Tutorial", "Tutorial", "NextStepUIButton")]),
                         obj("Skip", comps=[place((0.25, 0.2), (0, 0), (260, 90)), comp("Image", sprite="button"),
                                            text("Skip", 32, term=True), button("/Ui/Tutorial", "Tutorial", "SkipTutorial")]),
                         obj("Background", active=False, comps=[place((0.5, 0.5), (0, 0), (1080, 1920)),
                                                                comp("Image", sprite="shade", color="#00000066")]),
                         obj("TapHint", comps=[anim([IDLE, state("tap", 1.0, loop=True, trigger="tap")])]),
                         # A tab on the panel's top edge, covering little of the world above:
                         # the panel's title while the first steps show (a tap elsewhere
                         # than where a step says does nothing). At the left, clear of the
                         # truck above the panel's middle.
                         obj("GlobalHint", active=False, comps=[place((0.2, 1), (0, 6), (360, 80)),
                                                                text("How to play", 30, term=True),
                                                                anim([IDLE, state("tap", 1.0, loop=True, trigger="tap")])])])


def progression_windows():
    w = "/Ui/Windows"
    days = [obj(f"Day{d}", comps=[place((0.5, 0.5), (-300 + 200 * (d % 4), 150 - 200 * (d // 4)), (180, 180)),
                                  comp("Image", sprite="day"), text(f"Day {d + 1}", 28, term=True)]) for d in range(8)]
    # The day's ring goes round its calendar, which the tile wears above its
    # caption, and leaves the caption clear.
    focus = [obj(f"Focus{d}", active=False, comps=[place((0.5, 0.5), (-300 + 200 * (d % 4), 179 - 200 * (d // 4)),
                                                         (140, 140)), comp("Image", sprite="focus")]) for d in range(9)]
    return [
        window("Reward", "Level reward", size=(860, 560), active=True, extra=[anim(POPUP)], children=[
            *line("Amount", "", 40, 44),
            window_button("Claim", -140, "Claim", "/Ui/Hud", "GameUI", "ClaimLevelReward")]),
        window("AllReward", "New level", size=(860, 400), active=True, extra=[anim(POPUP_BRIEF)],
               children=[*line("Message", "", -30, 36)]),
        window("FreeMoney", "Free money", children=[
            *line("Get", "", 60, 44), ad_button("Watch", -120, 9),
            window_button("Close", -260, "Close", "/Ui/Hud", "GameUI", "OpenFreeMoneyWrapper")]),
        window("Business", "Your business", children=[
            *line("Level", "", 60, 40),
            window_button("Close", -260, "Close", "/Ui/Hud", "GameUI", "OpenBusinessWrapper")]),
        window("Offline", "While you were away", children=[
            *line("Amount", "", 80, 44),
            window_button("Collect", -60, "Collect", "/Progression/Offline", "OfflineEarning", "CollectMoney", 1),
            ad_button("Double", -190, 7),
            window_button("Close", -320, "Close", "/Progression/Offline", "OfflineEarning", "CloseWindow")]),
        window("Daily", "Daily bonus", size=(1000, 1100), children=days + focus + [
            window_button("Close", -420, "Collect", "/Progression/Daily", "DailyBonus", "CloseWindow")]),
        window("Packs", "Money packs", size=(1000, 1200), extra=[comp(
            "PurchaseUI", _priceProductText=[f"{w}/Packs/Buy{k}/Price" for k in range(5)],
            loadingWindow=f"{w}/Packs/Loading")], children=[
            obj(f"Buy{k}", comps=[place((0.5, 0.5), (0, 340 - 150 * k), (700, 120)), comp("Image", sprite="buy_on"),
                                  text("", 34),
                                  button("/Ui/Windows/Packs", "PurchaseUI", PACK_OPS[k])],
                children=[small("Price", (0.85, 0.5), (0, 0), (200, 80), "", 30)]) for k in range(5)] + [
            obj("Loading", comps=[place((0.5, 0.5), (0, 0), (1000, 1200)), comp("Image", sprite="shade"),
                                  text("Loading...", 40, term=True)]),
            window_button("Close", -480, "Close", "/Ui/Hud", "GameUI", "OpenShopWindow")]),
    ]


def monetisation():
    o = "/Monetisation/Ads/Overlay"
    return obj("Monetisation", children=[
        obj("Ads", comps=[comp("MAXReward", _appMetEvents="/Recorder", adsWrapper=o,
                               thanksWrapper=f"{o}/Thanks", closeButton=f"{o}/Close",
                               adsVideo=f"{o}/Video", adsTimerText=f"{o}/Timer")],
            children=[obj("Overlay", active=False, comps=[place((0.5, 0.5), (0, 0), (1080, 1920)),
                                                          comp("Image", sprite="shade", color="#000000DD")],
                          children=[
                              obj("Video", comps=[place((0.5, 0.6), (0, 0), (1000, 560)),
                                                  comp("VideoPlayer", clip="promo")]),
                              small("Timer", (0.5, 0.3), (0, 0), (300, 90), "15s", 48),
                              obj("Thanks", active=False, comps=[place((0.5, 0.3), (0, 0), (800, 120)),
                                                                 text("Thank you for watching!", 40, "#FFFFFFFF", term=True)]),
                              obj("Link", comps=[place((0.5, 0.45), (0, 0), (500, 100)), comp("Image", sprite="buy_on"),
                                                 text("Get the game", 32, term=True),
                                                 button("/Monetisation/Ads", "MAXReward", "MyAdsLink")]),
                              obj("Close", active=False, comps=[place((0.5, 0.15), (0, 0), (300, 100)),
                                                                comp("Image", sprite="button"), text("Close", 34, term=True),
                                                                button("/Monetisation/Ads", "MAXReward", "CloseMyAds")])])])])


def progression():
    w = "/Ui/Windows"
    return obj("Progression", children=[
        obj("Offline", comps=[comp(
            "OfflineEarning", offlineWrapper=f"{w}/Offline", offlineButton="/Ui/OfflineButton",
            offlineEarnDisplayText=f"{w}/Offline/Amount", offlineEarnGameDisplayText="/Ui/OfflineButton/Amount",
            shopLines=[f"/Shop/Line{j}" for j in range(SHOP_LINES)], lineManager="/Factory/Line0")]),
        obj("Daily", comps=[comp("SoundSource", clip="bonus"), comp(
            "DailyBonus", rewardWindow=f"{w}/Daily", _clearObject=[f"{w}/Daily/Day{d}" for d in range(8)],
            focusNextDay=[f"{w}/Daily/Focus{d}" for d in range(9)], _rewardQuantity=DAILY_REWARDS)]),
        obj("Decorations", pos=WORLD_ORIGIN, children=[
            obj("Garland", pos=[19, 4.5, 6], comps=[comp("GarlandMix", gMix="/Progression/Decorations/Garland/Mix",
                                                          gYellow="/Progression/Decorations/Garland/Yellow",
                                                          gRed="/Progression/Decorations/Garland/Red", type="Mix")],
                children=[obj("Mix", comps=[view("cylinder", (24, 0.15, 0.15), "#F6E05E", "")]),
                          obj("Yellow", active=False, comps=[view("cylinder", (24, 0.15, 0.15), "#ECC94B")]),
                          obj("Red", active=False, comps=[view("cylinder", (24, 0.15, 0.15), "#E53E3E")])]),
            obj("Lights", pos=[-14, 4.5, 11], comps=[view("box", (30, 0.2, 0.2), "#FBD38D"),
                                                     comp("MaterialView", texture="garland_lights"),
                                                     comp("GarlandSwitch", _material="/Progression/Decorations/Lights")])]),
    ])


def templates():
    items = [product_template(i, 0) for i in range(LINES)]
    floating = obj("FloatingText", children=[obj("Label", pos=(0, 1.0, 0), comps=[text("", 30, "#2F855AFF")])])
    coin = obj("Coin", children=[obj("Label", pos=(0, 2.2, 0), comps=[text("", 34, "#D69E2EFF")])])
    return obj("Templates", active=False, children=items + [floating, coin])


def scene():
    return {"format": 1,
            "comment": "The game scene, written by scene/generate.py; edit that and run it.",
            # Scene starts run in tree order: the cheapest-upgrade button listens to the
            # wallet before the badges' zero credits, so it starts with the balance.
            "objects": [camera(), systems(), recorder(), purchaser(), upgrades(), factory(), main_storage(), shop(),
                        progression(), hud(), monetisation(), templates()]}


# Russian texts for the terms; "Level", "Max" and "Free" are the game's own terms.
CODE_TERMS = {"Level", "Max", "Free", "You have received", "Lvl.", "lvl", "Seller", "Main storage", "Machine", "Truck",
              "We have prepared a gift for you!", "Visit your store to get a cool gift.", "Not enough money, need", "Unlocks at <br> level", "/min", "sec"}
# The browser page's own texts (its dialogs, offers and status lines); the
# server sends the page the table with the scene.
CLIENT_TERMS = {"Allow reminders", "No reminders", "Sandbox store", "for", "No money is charged: this is a test store.",
                "Cancel", "Advertisement", "A simulated ad is playing.", "The game opens a page", "Connection closed",
                "reconnecting…", "Connecting to the game…", "The game has closed.", "Play again",
                "Starting the game…", "The game cannot run", "Try again", "The game is open in another tab.",
                "Play here"}
# The page's settings, reports, hints and dialogs; the settings' sound
# "Volume (sound)" reads "Volume", as the truck's own term does.
PAGE_TEXTS = {
    "Settings": "Настройки", "Close": "Закрыть", "Sound": "Звук", "Effects": "Эффекты", "Mute": "Без звука",
    "Volume (sound)": "Громкость", "Numbers": "Числа", "Letters": "Буквы", "Scientific": "Научная",
    "Engineering": "Инженерная", "Language": "Язык", "Display": "Экран", "Reduce motion": "Меньше движения",
    "Vibration": "Вибрация", "Reminders": "Напоминания", "About": "О игре", "Version": "Версия",
    "Save": "Сохранение", "Keys": "Клавиши",
    "Tab / Shift+Tab: move between controls": "Tab / Shift+Tab: к следующей кнопке",
    "Enter or Space: press": "Enter или пробел: нажать",
    "Escape: close the top window": "Escape: закрыть верхнее окно", "S: settings": "S: настройки",
    "U: buy the cheapest upgrade": "U: купить самое дешёвое улучшение", "L: level up": "L: новый уровень",
    "Figures": "Показатели", "Your play": "Ваша игра",
    "Earned a minute, last hour": "Заработано в минуту за час", "Sales": "Продажи", "Rewards": "Награды",
    "Offline": "Офлайн",
    "Earnings of the last {n} minutes, a bar a minute": "Заработок за последние {n} мин, столбик на минуту",
    "Income is limited now by: {what}": "Доход сейчас ограничивает: {what}", "production": "производство",
    "trucks": "грузовики", "main storage": "главный склад", "checkouts": "кассы",
    "Since the game began": "С начала игры", "Money earned": "Заработано денег",
    "Products made": "Сделано товаров", "Customers served": "Обслужено покупателей",
    "Play time": "Время игры", "Hints": "Подсказки", "Got it": "Понятно",
    "Upgrade the machines or hire a line manager.": "Улучшите машины или наймите менеджера линии.",
    "Upgrade the trucks so they carry more.": "Улучшите грузовики, чтобы они возили больше.",
    "Upgrade the main storage so it holds more.": "Улучшите главный склад, чтобы он вмещал больше.",
    "Upgrade the checkouts or open another one.": "Улучшите кассы или откройте ещё одну.",
    "While you were away": "Пока вас не было", "Away for {time}": "Вас не было {time}",
    "The 3-hour limit was reached: 3 h are paid.": "Достигнут предел в 3 часа: оплачено 3 ч.",
    "Paid for {time} of selling.": "Оплачено {time} продаж.", "Checkout {n}": "Касса {n}", "In all": "Всего",
    "With an ad": "С рекламой", "{h} h {m} min": "{h} ч {m} мин", "{m} min": "{m} мин",
    "Close without collecting?": "Закрыть, не забрав?",
    "Start the game again without collecting?": "Перезапустить игру, не забрав?",
    "The {amount} earned while you were away will be lost.": "{amount}, заработанные без вас, пропадут.",
    "Lose it": "Отказаться", "Keep it": "Оставить", "The save does not open": "Сохранение не открывается",
    "Choose a backup to play on. The damaged save is kept aside as it is.": "Выберите резервную копию. Повреждённое сохранение останется в стороне как есть.",
    "No backup opens either.": "Ни одна копия тоже не открывается.", "Restore": "Восстановить",
    "Restore this backup?": "Восстановить эту копию?",
    "The game goes on from {time} with ${money}; what came later is not in it.": "Игра продолжится с {time}, ${money}; того, что было позже, в ней нет.",
    "Cancel": "Отмена", "Restored. The game starts…": "Восстановлено. Игра начинается…", "Backup": "Копия",
    "Export the save": "Выгрузить сохранение",
    # The windows' captions, the HUD's figures, importing a save, the music.
    "Not enough money": "Не хватает денег",
    "Need {amount} more": "Нужно ещё {amount}",
    "Maximum level": "Максимальный уровень",
    "Earnings": "Доход",
    "Music": "Музыка",
    "{time} s per cake": "{time} с на торт",
    "Bigger batch": "Больше за раз",
    "+{n} from level {level}": "+{n} с уровня {level}",
    "+{n} a sale": "+{n} за продажу",
    "Hired ✓": "Нанят ✓",
    "Next: {what}": "Далее: {what}",
    "Machine {n}": "Машина {n}",
    "+{amount} a min": "+{amount} в мин",
    "to level {n}": "до уровня {n}",
    "Machine level": "Уровень машины",
    "3 for a level": "3 за уровень",
    "Faster managers": "Быстрее менеджеры",
    "Showcases": "Витрины",
    "Import a save": "Загрузить сохранение",
    "Play on this save?": "Играть на этом сохранении?",
    "The game goes on from the save in {name}. The current save is backed up first.": "Игра продолжится с сохранения из {name}. Текущее сохранение сначала копируется в резерв.",
    "Import": "Загрузить",
    "The save is taken: the game starts again on it…": "Сохранение принято: игра начинается на нём заново…",
    "That save was not taken: {reason}": "Это сохранение не принято: {reason}",
    # Why a world sign is dimmed: the tutorial holds it back; on a
    # milestone slot's sign, the money it lacks.
    "Unlocks in the tutorial": "Откроется в обучении",
    "{amount} more": "ещё {amount}",
}
# Terms whose English text is not the term itself.
EN = {"Volume (sound)": "Volume"}
RU = {
    "Allow reminders": "Включить напоминания", "No reminders": "Без напоминаний", "Sandbox store": "Тестовый магазин",
    "for": "за", "No money is charged: this is a test store.": "Деньги не списываются: это тестовый магазин.",
    "Cancel": "Отмена", "Advertisement": "Реклама", "A simulated ad is playing.": "Идёт имитация рекламы.",
    "The game opens a page": "Игра открывает страницу", "Connection closed": "Соединение закрыто",
    "reconnecting…": "переподключение…", "Connecting to the game…": "Подключение к игре…",
    "The game has closed.": "Игра закрыта.", "Play again": "Играть снова",
    **{f"Day {d}": f"День {d}" for d in range(1, 9)},
    "Starting the game…": "Запуск игры…", "The game cannot run": "Игра не запускается", "Try again": "Попробовать снова",
    "The game is open in another tab.": "Игра открыта в другой вкладке.", "Play here": "Играть здесь",
    "Level": "Уровень", "Max": "Макс.", "Free": "Бесплатно", "You have received": "Вы получили", "Lvl.": "Ур.",
    "lvl": "ур.", "We have prepared a gift for you!": "Мы приготовили для вас подарок!",
    "Visit your store to get a cool gift.": "Загляните в свой магазин за подарком.", "Not enough money, need": "Не хватает денег, нужно ещё",
    "Unlocks at <br> level": "Откроется <br> на уровне", "/min": "/мин", "sec": "сек", "Expand the shop": "Расширить магазин", "Buy": "Купить",
    "Close": "Закрыть", "Statistics": "Статистика", "Stats": "Стат.", "Seller": "Продавец",
    "Shop manager": "Менеджер магазина", "Hire": "Нанять", "Watch ad": "Смотреть",
    "Machine": "Машина", "Truck": "Грузовик", "Main storage": "Главный склад", "Upgrade": "Улучшить",
    "Line manager": "Менеджер линии", "Level reward": "Награда за уровень", "Claim": "Забрать",
    "New level": "Новый уровень", "Free money": "Бесплатные деньги", "Your business": "Ваш бизнес",
    "While you were away": "Пока вас не было", "Collect": "Собрать", "Daily bonus": "Ежедневный бонус",
    "Money packs": "Наборы денег", "Level up!": "Новый уровень!", "Level up (ad)": "+1 уровень",
    "Gift": "Бонус", "Biz": "Бизнес", "Next": "Далее", "Skip": "Пропустить",
    "How to play": "Как играть", "Thank you for watching!": "Спасибо за просмотр!",
    "Get the game": "Скачать игру", "Loading...": "Загрузка...", "Empty!": "Пусто!",
    "Capacity": "Вместимость", "Earning": "Доход", "Income": "Доход", "Next level": "След. уровень",
    "Per customer": "С покупателя", "Price": "Цена", "Production": "Производство", "Quantity": "Количество",
    "Sale time": "Время продажи", "Speed": "Скорость", "Trip time": "Время поездки", "Volume": "Объём",
    "Buy line": "Купить линию", "Checkout": "Касса", "Cutter": "Резак", "Expand": "Расширить",
    "Gripper": "Захват", "Line storage": "Склад линии", "Locked line": "Закрытая линия", "Manager": "Менеджер",
    "Open checkout": "Открыть кассу", "SALE": "ПРОДАЖА", "Sell": "Продать", "Showcase": "Витрина",
    TUTORIAL_TEXTS[0]: "Добро пожаловать на вашу кондитерскую фабрику! Нажмите «Далее».",
    TUTORIAL_TEXTS[2]: "Нажмите на машину, чтобы испечь торт.",
    TUTORIAL_TEXTS[3]: "Нажмите на грузовик, чтобы отвезти торты на главный склад.",
    TUTORIAL_TEXTS[4]: "Нажмите «Продать» на кассе, чтобы продать покупателям.",
    TUTORIAL_TEXTS[5]: "Откройте окно улучшения продавца и улучшите его.",
    TUTORIAL_TEXTS[6]: "Улучшения делают каждую продажу дороже.",
    TUTORIAL_TEXTS[7]: "Наймите менеджера, и касса будет продавать сама.",
    TUTORIAL_TEXTS[9]: "Отлично! Развивайте свой бизнес дальше.",
}


def locales():
    """The locale tables: file path -> text."""
    terms = sorted(TERMS | CODE_TERMS | CLIENT_TERMS | set(PAGE_TEXTS) | {t for t in TUTORIAL_TEXTS if t})
    russian = {**RU, **PAGE_TEXTS}
    missing = [t for t in terms if t not in russian]
    if missing:
        raise SystemExit(f"no Russian text for: {missing}")
    folder = OUT.with_name("locale")
    return {folder / "en.json": json.dumps({t: EN.get(t, t) for t in terms}, indent=1, ensure_ascii=False) + "\n",
            folder / "ru.json": json.dumps({t: russian[t] for t in terms}, indent=1, ensure_ascii=False) + "\n"}


def outputs():
    """Every file the generator writes: path -> text (the scene first, so its terms are known)."""
    files = {OUT: json.dumps(scene(), indent=1, ensure_ascii=False) + "\n"}
    files.update(locales())
    return files


if __name__ == "__main__":
    import sys
    if sys.argv[1:] == ["--check"]:
        # The committed scene must be what the committed balance and layout make.
        stale = [str(p) for p, text in outputs().items() if not p.exists() or p.read_text() != text]
        for p in stale:
            print(f"{p} is not what scene/generate.py makes: run it and commit the result", file=sys.stderr)
        sys.exit(1 if stale else 0)
    for path, text in outputs().items():
        path.parent.mkdir(exist_ok=True)
        path.write_text(text)
    print(f"wrote {OUT} and its locale tables")
