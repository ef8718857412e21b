#!/usr/bin/env python3
"""Writes scene/dulcora.json, the game scene, from the layout below.

The scene repeats itself (five factory lines, four shop lines, six customers
each), so it is written from code: run `python3 scene/generate.py` after a
change and commit both files. The balance values are explained in
docs/balance.md.

World layout (metres, y up): the factory on the left (x < 0), the main
storage in the middle, the shop on the right (x > 6). The camera looks down
at the world from the front (negative z) and pans along x.
"""

import json
import pathlib

OUT = pathlib.Path(__file__).with_name("dulcora.json")

# ---------------------------------------------------------------- balance
LINES = 5
LINE_X = [-28 + 6 * i for i in range(LINES)]
# Staged cakes on lines 0, 2, 4; stepped sweets with cutter and gripper on 1, 3.
STEPPED = [False, True, False, True, False]
FACTORY_COEF_QTY = [1, 4, 12, 30, 80]
CREATE_TIMER = [3.0, 4.0, 4.0, 5.0, 5.0]
CAKE_SPEED = [0.04, 0.035, 0.035, 0.03, 0.03]
# The factory line purchase: entry i holds factory line i + 1; entry 4 has no line.
FACTORY_PRICE = [750, 12000, 90000, 600000, 2147483647]
LEVEL_TO_OPEN = [2, 4, 6, 9, 99]
MAIN_STORAGE_FIRST_PRICE = 60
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


def view(shape="box", size=(1, 1, 1), color="#FFFFFF", label=""):
    f = {"shape": shape, "size": list(size), "color": color}
    if label:
        f["label"] = label
    return comp("View", **f)


def collider(radius=None, size=None):
    if size is not None:
        return comp("Collider", shape="box", size=list(size))
    return comp("Collider", radius=radius if radius is not None else 0.5)


def text(value="", size=36, color="#1F2937FF"):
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


def state(name, length=1.0, loop=False, trigger="", nxt="", events=()):
    s = {"name": name, "length": length, "loop": loop}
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
    points = [conveyor_world(i, 0.0, side=-1.0)]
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
        comp("ItemsCreator", _id=i, clickParticle=f"{root}/Machine/Click",
             upgradeParticle=f"{root}/Machine/Upgrade", animatorTapPlatform=f"{root}/Platform",
             levelDisplayText=f"{root}/Machine/Level", lineManager=f"{root}/Storage",
             factoryCoefQty=FACTORY_COEF_QTY[i], _createTimer=CREATE_TIMER[i],
             _cakeSpeed=CAKE_SPEED[i], _cakes=[f"/Templates/Line{i}Product0"], _points=path,
             _upgradeItems=f"{root}/Milestones", _animator=f"{root}/Machine")],
        children=[particles("Click"), particles("Upgrade", rate=30), label_obj("Level", pos=(0, 1.4, 0))]))
    children.append(obj("Platform", pos=[LINE_X[i], 0.05, 7.8], comps=[
        view("box", (1.4, 0.1, 1.0), "#CBD5E0"), anim([IDLE, state("tap", 0.3, trigger="tap", nxt="idle")])]))
    length = 1.3 * (len(path) - 1)
    children.append(obj("Belt", pos=[LINE_X[i], 0.25, 8.0 - length / 2], comps=[
        view("box", (1.0, 0.3, length + 0.6), "#4A5568"),
        comp("MaterialView", texture="belt")]))
    children.append(obj("Milestones", comps=[comp("UpgradeItems")]))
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
            collider(0.1), view("cylinder", (0.3, 1.6, 0.3), "#ED8936", "Gripper"),
            anim([IDLE, state("grip", 1.0, trigger="in", nxt="idle",
                              events=[(0.3, "SecondManipulatorActive"), (0.6, "AddMoney")])]),
            comp("Manipulator", _itemsCreator=f"{root}/Machine",
                 _manipulatorAnim=[f"{root}/Gripper", f"{root}/Gripper/SecondArm"]),
            comp("ManipulatorEarn", id=i, _floatingText="/Templates/FloatingText",
                 _lineManager=f"{root}/Storage", _itemsCreator=f"{root}/Machine")],
            children=[obj("SecondArm", pos=(0.6, 0.4, 0), comps=[
                view("box", (0.8, 0.15, 0.15), "#DD6B20"),
                anim([IDLE, state("swing", 1.0, trigger="in", nxt="idle")])])]))
    else:
        children.append(obj("Glaze", tag="stages", pos=conveyor_world(i, 1.5), comps=[collider(0.1)]))
        children.append(obj("Cream", tag="stages", pos=conveyor_world(i, 2.5), comps=[collider(0.1)]))
    children.append(obj("Storage", pos=storage_pos, comps=[
        view("box", (2.0, 1.0, 1.2), "#D69E2E", "Line storage"),
        comp("FactoryLineSeller", id=i, managerObject=f"{root}/Storage/Manager",
             buttonManager=f"{root}/Storage/HireButton",
             _storageLineDisplayText=f"{root}/Storage/Count", _itemsCreator=f"{root}/Machine",
             _carStorage=f"{root}/Storage/Truck", storageBoxesView=f"{root}/Storage/Boxes",
             storageStagesSprite=SPRITES_BOXES)],
        children=[
            obj("Manager", pos=(1.4, 0.6, 0), active=False,
                comps=[view("cylinder", (0.5, 1.4, 0.5), "#2B6CB0", "Manager")]),
            obj("HireButton", pos=(1.4, 1.4, 0), comps=[
                collider(0.4), view("billboard", (1.0, 0.5, 0.1), "#38A169", "Hire"),
                comp("Button", interactable=True, onClick=[])]),
            label_obj("Count", "0", pos=(0, 1.1, 0)),
            obj("Boxes", pos=(0, 0.6, 0), comps=[comp("Image", sprite=SPRITES_BOXES[0])]),
            truck(i)]))
    return obj(f"Line{i}", children=children)


def truck(i):
    return obj("Truck", pos=[1.6, 0, -1.8], comps=[
        collider(size=(1.4, 1.0, 1.0)), view("box", (1.4, 1.0, 1.0), TRUCK_COLORS[i], "Truck"),
        comp("CarStorage", id=i)],
        children=[label_obj("Load", "0", pos=(0, 1.0, 0)), label_obj("Level", pos=(0, 1.5, 0)),
                  obj("Goods", active=False, pos=(0, 0.7, 0),
                      comps=[view("box", (1.0, 0.4, 0.8), "#C68B59")])])


def factory():
    entries = []
    for e in range(5):
        entries.append(obj(f"Entry{e}", children=[
            obj("Locked", children=[label_obj("Price", pos=(0, 2.0, 0)), label_obj("Unlock", pos=(0, 2.6, 0))]),
            obj("Buy", active=False, comps=[
                collider(0.8), view("billboard", (1.6, 0.8, 0.1), "#38A169", "Buy line"),
                button("/Factory", "FactoryManager", "BuyFactory", e)]),
            obj("Dark", comps=[view("box", (4.0, 0.2, 9.0), "#2D3748", "Locked line")])]))
    # Entry e shows over factory line e + 1; entry 4 has no line of its own.
    for e in range(5):
        x = LINE_X[e + 1] if e + 1 < LINES else LINE_X[-1] + 6
        entries[e]["position"] = [x, 0.1, 4.5]
    lines = [factory_line(i) for i in range(LINES)]
    for i in range(1, LINES):
        lines[i]["active"] = False
    line_refs = [f"/Factory/Line{e + 1}" if e + 1 < LINES else "/Factory/Entry4/Dark" for e in range(5)]
    return obj("Factory", comps=[comp(
        "FactoryManager", _factoryPrice=FACTORY_PRICE, levelToOpen=LEVEL_TO_OPEN,
        priceDisplayText=[f"/Factory/Entry{e}/Locked/Price" for e in range(5)],
        levelDisplayText=[f"/Factory/Entry{e}/Locked/Unlock" for e in range(5)],
        _unloksItems=[f"/Factory/Entry{e}/Locked" for e in range(5)],
        _unlokedItems=[f"/Factory/Entry{e}/Buy" for e in range(5)],
        _factoryObjects=line_refs,
        _factoryBlackObjects=[f"/Factory/Entry{e}/Dark" for e in range(5)])],
        children=lines + entries)


def main_storage():
    return obj("Logistics", children=[
        obj("MainStorage", pos=[2.6, 1.0, -4.5], comps=[
            view("box", (5.0, 2.0, 2.0), "#B7791F", "Main storage"),
            comp("MainStorage", id=0, _costUpgrade=MAIN_STORAGE_FIRST_PRICE,
                 emptyStorageMessage="/Logistics/MainStorage/Empty",
                 _mainStorageDisplayText="/Logistics/MainStorage/Stock",
                 _shopMainStorageDisplayText="/Shop/StockLabel",
                 levelDisplayText="/Logistics/MainStorage/Level",
                 shopStorageView="/Shop/StockPicture",
                 stageShopView=[f"shelf_{k}" for k in range(6)])],
            children=[label_obj("Stock", "0", pos=(0, 1.6, 0), size=36),
                      label_obj("Level", pos=(0, 2.2, 0)),
                      obj("Empty", pos=(0, 2.8, 0), comps=[text("Empty!", 30, "#C53030FF")])]),
        obj("Road", pos=[-12, 0.02, -2.4], comps=[view("plane", (34, 0.02, 2.2), "#A0AEC0")])])


def shop():
    return obj("Shop", pos=[0, 0, 0], children=[
        obj("StockLabel", pos=[9.0, 2.5, -4.0], comps=[text("0", 36)]),
        obj("StockPicture", pos=[9.0, 1.5, -4.0], comps=[comp("Image", sprite="shelf_0")]),
        obj("Floor", pos=[19, 0.01, 2], comps=[view("plane", (26, 0.02, 14), "#FDF2E9")])])


def systems():
    return obj("Systems", children=[
        obj("Wallet", comps=[comp("Wallet")]),
        obj("PlayerData", comps=[comp("PlayerData")]),
        obj("Tutorial", comps=[comp("Tutorial")]),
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


def camera():
    return obj("Camera", pos=[-26, 15, -12], rot=[48, 0, 0],
               comps=[comp("Camera", fieldOfView=55), comp("SoundSource")])


def hud():
    return obj("Ui", children=[
        obj("Hud", comps=[place((0.5, 1), (0, -90), (1080, 180)),
                          comp("GameUI", MoneyDisplayText="/Ui/Hud/Money")],
            children=[obj("Money", comps=[place((0.5, 0.5), (0, 0), (420, 90)), text("0", 54)])]),
        obj("Windows")])


def templates():
    items = [product_template(i, 0) for i in range(LINES)]
    floating = obj("FloatingText", children=[obj("Label", pos=(0, 1.0, 0), comps=[text("", 30, "#2F855AFF")])])
    return obj("Templates", active=False, children=items + [floating])


def scene():
    return {"format": 1,
            "comment": "The game scene, written by scene/generate.py; edit that and run it.",
            "objects": [camera(), systems(), recorder(), factory(), main_storage(), shop(), hud(),
                        templates()]}


if __name__ == "__main__":
    OUT.write_text(json.dumps(scene(), indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {OUT}")
