#!/usr/bin/env python3
"""Plays the game scene headless as an attentive new player and reports the pacing.

    tools/pacing.py [--bin build/default/dulcora] [--minutes 60] [--check] [--verbose]

The player drives `dulcora script -` over a pipe (the driver answers each
command before it reads the next line). It plays the tutorial with the real
taps and presses, then in steps of half a second of game time it taps the
machines of lines without a manager, sends loaded trucks that wait, presses
Sell on checkouts without a manager, and buys through the game's own controls:
the world buttons and the windows they open, the cheapest-upgrade button, the
factory line entries, the checkout and expansion buttons, the level-up button
and the milestone panels. It reads the game only through the driver (get,
shown, text, store get) and never writes money.

The player's rules:
  - at most TAPS_PER_SECOND taps and presses in the world (sells first, then
    trucks, then machines); purchases in windows are not counted;
  - a machine is tapped when it is ready again; a stepped line's machine is
    also tapped with spare attention, since its products move one point a tap;
  - a truck at home is sent when its line storage holds a full load, or
    anything once the main storage runs low;
  - "big" purchases (factory lines, managers, checkouts, expansions) are bought
    as soon as they are affordable, the cheapest first. The cheapest big
    purchase on offer is the goal: less than SAVE_SECONDS of income away, the
    player saves for it; otherwise the player buys the cheapest upgrade on
    offer, but only upgrades that cost at most GOAL_SHARE of the goal.

The report: a timeline in game minutes:seconds (first sale, tutorial end,
levels, every line, checkout, expansion and manager bought), the upgrades
bought in every 5 minutes, the longest stretch with nothing bought (saving
included) and the longest with nothing affordable at all. --verbose adds, on
stderr, every upgrade and a line a minute on income, stock and bottlenecks.

Two faults of the game are stepped around rather than measured (see
docs/balance.md): the cheapest-upgrade button is pressed only when the window
it buys through is set to the line it shows, and a level's special reward,
whose popup is never shown, is reported instead of claimed.
--check asserts the early aims (first sale within a minute, tutorial done
within 5 minutes, a second factory line within the run) and exits 1 if one
fails.
"""

import argparse
import json
import os
import subprocess
import sys

LINES = 5
CHECKOUTS = 4
STEP = 0.5  # game seconds a step
TAPS_PER_SECOND = 3.0
SAVE_SECONDS = 120.0  # income time within which the player saves for a big purchase
GOAL_SHARE = 0.1  # while saving up, the largest upgrade bought, as a share of the goal
SHOP_EVERY = 1.0  # game seconds between looks at what can be bought
DATE = "2026-12-23T10:00:00"
# The cheapest-upgrade button's kinds (GeneralUpgrades._generalObject).
SELLERS, STORAGE, MACHINES, TRUCKS = 0, 1, 2, 3
SERVER_DATE = "23-12-2026 10:00:00:AM"


class Driver:
    """`dulcora script -` on a pipe; queries are sent in batches and answered in order."""

    def __init__(self, binary, scene, clock):
        self.proc = subprocess.Popen(
            [binary, "script", "-", "--scene", scene, "--clock", clock],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.line = 0
        self.refusals = []

    def _send(self, command):
        self.proc.stdin.write(command + "\n")
        self.line += 1
        return self.line

    def _read_until(self, line):
        while True:
            out = self.proc.stdout.readline()
            if not out:
                raise SystemExit(f"pacing: the driver ended (exit {self.proc.wait()})")
            answer = json.loads(out)
            if "error" in answer:
                raise SystemExit(f"pacing: driver error {answer}")
            if "refused" in answer:
                self.refusals.append(answer)
            if answer.get("line") == line:
                return answer

    def ask(self, *commands):
        """Runs queries; returns their values in order."""
        lines = [self._send(c) for c in commands]
        self.proc.stdin.flush()
        return [self._read_until(n).get("value") for n in lines]

    def do(self, *commands):
        """Runs commands that print nothing unless refused; True if none was refused."""
        before = len(self.refusals)
        for c in commands:
            self._send(c)
        self.ask("timescale")  # the answer comes after every command above ran
        return len(self.refusals) == before

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def clock(t):
    return f"{int(t) // 60:2d}:{int(t) % 60:02d}"


class Player:
    def __init__(self, drv, verbose=False, taps_per_second=TAPS_PER_SECOND, save_seconds=SAVE_SECONDS,
                 goal_share=GOAL_SHARE):
        self.d = drv
        self.goal_share = goal_share
        self.taps_per_second = taps_per_second
        self.save_seconds = save_seconds
        self.verbose = verbose
        self.t = 0.0
        self.timeline = []  # (seconds, text)
        self.purchases = []  # (seconds, kind, what, price)
        self.first_sale = None
        self.tutorial_done = None
        self.level = 0
        self.level_times = {}  # level shown -> seconds
        self.taps = 0.0  # the tap budget left
        self.truck_wait = [0.0] * LINES
        self.last_shop = -SHOP_EVERY
        self.spent = 0.0
        self.earned_marks = []  # (seconds, money + spent) for the income rate
        self.open_lines = [True] + [False] * (LINES - 1)
        self.open_checkouts = [True] + [False] * (CHECKOUTS - 1)
        self.managed = [False] * LINES
        self.sellers = [False] * CHECKOUTS
        self.failed = set()  # (what, price) the game refused; not tried again at that price
        self.affordable = []  # moments at which something was affordable
        self.unclaimed = 0.0  # a special level reward that could not be claimed
        self.busy_samples, self.samples, self.last_status = {}, 0, 0.0  # for --verbose

    # ------------------------------------------------------------ reporting
    def note(self, text):
        self.timeline.append((self.t, text))
        if self.verbose:
            print(f"{clock(self.t)}  {text}", file=sys.stderr, flush=True)

    # ------------------------------------------------------------ reading
    def money(self):
        return self.d.ask("get /Systems/Wallet Wallet._money")[0]

    def income_rate(self):
        """Money earned a second over the last minute or so."""
        marks = [m for m in self.earned_marks if m[0] >= self.t - 60]
        if len(marks) < 2 or marks[-1][0] - marks[0][0] < 5:
            return 0.0
        return max(marks[-1][1] - marks[0][1], 0.0) / (marks[-1][0] - marks[0][0])

    def read_world(self):
        q = ["get /Systems/Wallet Wallet._money", "get /Systems/PlayerData PlayerData._level",
             "shown /Ui/Hud/LevelUp", "get /Logistics/MainStorage MainStorage.mainStorage",
             "get /Logistics/MainStorage MainStorage.mainStorageVolume"]
        lines = [i for i in range(LINES) if self.open_lines[i]]
        for i in lines:
            q += [f"get /Factory/Line{i} FactoryLineSeller.storageLines",
                  f"get /Factory/Line{i}/Machine ItemsCreator._timerCakeDone",
                  f"get /Factory/Line{i}/Truck CarStorage._localAnimator",
                  f"get /Factory/Line{i}/Truck CarStorage._storage"]
        shops = [j for j in range(CHECKOUTS) if self.open_checkouts[j]]
        q += [f"get /Shop/Line{j} ShopLine._isActive" for j in shops]
        a = self.d.ask(*q)
        w = {"money": a[0], "level": a[1], "levelup": a[2], "stock": a[3], "volume": a[4],
             "lines": {}, "busy": {}}
        k = 5
        for i in lines:
            w["lines"][i] = {"storage": a[k], "cooldown": a[k + 1],
                             "home": a[k + 2]["FullCycleComplete"], "capacity": a[k + 3]}
            k += 4
        for j in shops:
            w["busy"][j] = a[k]
            k += 1
        return w

    # ------------------------------------------------------------ world actions
    def tap(self, what):
        self.taps -= 1
        return self.d.do(what)

    def work(self, w):
        """The taps and presses of one step, within the tap budget."""
        self.taps = min(self.taps + self.taps_per_second * STEP, self.taps_per_second * STEP * 2)
        # Sells: every idle checkout without a manager while there is stock.
        stock = w["stock"]
        for j, busy in w["busy"].items():
            if self.taps < 1 or self.sellers[j] or busy or stock < 1:
                continue
            self.tap(f"press /Shop/Line{j}/Sell")
        # Trucks: home, something to carry, and either a full load or a storage running low.
        for i, line in w["lines"].items():
            if self.managed[i]:
                continue
            if line["home"] and line["storage"] > 0:
                self.truck_wait[i] += STEP
            else:
                self.truck_wait[i] = 0.0
            low = stock < max(3, w["volume"] // 4)
            if line["home"] and line["storage"] > 0 and self.taps >= 1 and (
                    line["storage"] >= line["capacity"] or low or self.truck_wait[i] >= 20):
                self.tap(f"tap /Factory/Line{i}/Truck")
                self.truck_wait[i] = 0.0
        # Machines: ready ones first; stepped lines (1, 3) also with spare taps.
        manual = [i for i in w["lines"] if not self.managed[i]]
        for i in manual:
            if self.taps >= 1 and w["lines"][i]["cooldown"] <= 0:
                self.tap(f"tap /Factory/Line{i}/Machine")
        for i in manual:
            if self.taps >= 1 and i in (1, 3):
                self.tap(f"tap /Factory/Line{i}/Machine")

    # ------------------------------------------------------------ purchases
    def pay(self, kind, what, price, *presses):
        """Presses the controls of one purchase; True if the money went."""
        before = self.money()
        self.d.do(*presses)
        after = self.money()
        if after < before - 0.5:
            self.spent += before - after
            self.purchases.append((self.t, kind, what, before - after))
            if kind != "upgrade":
                self.note(f"bought {what} for {price:,.0f}")
            elif self.verbose:
                button = " (cheapest-upgrade button)" if presses == ("press /Ui/Cheapest",) else ""
                print(f"{clock(self.t)}    upgrade {what} for {before - after:,.0f}{button}", file=sys.stderr)
            return True
        self.failed.add((what, price))
        if self.verbose:
            print(f"{clock(self.t)}  refused: {what} at {price} (money {before:.0f})",
                  file=sys.stderr)
        return False

    def offers(self):
        """What is on offer now: (big, upgrades), each a list of (price, what, kind, presses)."""
        d = self.d
        big, ups = [], []
        q = ["get /Factory FactoryManager._factoryPrice", "get /Shop OpenShopLine.costBuyLine",
             "get /Shop ExpandShop._shopLevel", "get /Shop ExpandShop.shopDetails",
             "shown /Shop/ExpandButton", "get /Upgrades/HireFactory HireFactoryManager.priceFactoryHireManager",
             "get /Logistics/MainStorage MainStorage._costUpgrade",
             "get /Shop/Milestones UpgradeShopLine._costUpgrade",
             "get /Upgrades/General GeneralUpgrades._priceUpgrade", "interactable /Ui/Cheapest",
             "get /Upgrades/General GeneralUpgrades._generalObject",
             "get /Upgrades/General GeneralUpgrades._innerObject",
             "get /Upgrades/Seller UpgradesManager._id", "get /Upgrades/Factory UpgradeFactory._id",
             "get /Upgrades/Truck CarStorageUpgrade._id"]
        # Purchase entry e is factory line e, for the lines 1 to 4.
        q += [f"shown /Factory/Entry{e}/Buy" for e in range(1, LINES)]
        q += [f"shown /Shop/Buy{j}" for j in range(CHECKOUTS)]
        q += [f"shown /Factory/Line{i}" for i in range(LINES)]
        q += [f"shown /Shop/Line{j}" for j in range(CHECKOUTS)]
        a = d.ask(*q)
        (line_prices, checkout_prices, shop_level, details, expand_shown, manager_prices,
         storage_price, shop_panel, cheapest_price, cheapest_on, general, inner) = a[:12]
        window_ids = {0: a[12], 1: 0, 2: a[13], 3: a[14]}  # what each window would buy now
        entry_shown = a[15:19]
        buy_shown = a[19:23]
        self.open_lines = a[23:28]
        self.open_checkouts = a[28:32]
        for e in range(1, LINES):
            if entry_shown[e - 1]:
                big.append((line_prices[e], f"factory line {e + 1}", "line",
                            [f"press /Factory/Entry{e}/Buy"]))
        for j in range(1, CHECKOUTS):
            if buy_shown[j] and not self.open_checkouts[j]:
                big.append((checkout_prices[j], f"checkout {j + 1}", "checkout", [f"press /Shop/Buy{j}"]))
        if expand_shown and shop_level + 1 < len(details):
            big.append((details[shop_level + 1]["price"], f"shop expansion {shop_level + 1}", "expansion",
                        ["press /Shop/ExpandButton", "press /Ui/Windows/Expand/Buy",
                         "press /Ui/Windows/Expand/Close"]))
        lines = [i for i in range(LINES) if self.open_lines[i]]
        shops = [j for j in range(CHECKOUTS) if self.open_checkouts[j]]
        q = []
        for i in lines:
            q += [f"get /Factory/Line{i} FactoryLineSeller._lineAutomatic",
                  f"get /Factory/Line{i}/Machine ItemsCreator._costUpgrade",
                  f"get /Factory/Line{i}/Truck CarStorage.costUpgrade",
                  f"get /Factory/Line{i}/Milestones UpgradeItems._costUpgrade"]
        for j in shops:
            q += [f"get /Shop/Line{j} ShopLine._sellingManager", f"get /Shop/Line{j} ShopLine.costUpgrade",
                  f"get /Shop/Line{j} ShopLine.coastSellerManager"]
        a = d.ask(*q)
        k = 0
        for i in lines:
            automatic, machine, truck, panel = a[k:k + 4]
            k += 4
            self.managed[i] = automatic > 0
            if not self.managed[i] and i < len(manager_prices):
                big.append((manager_prices[i], f"manager of line {i + 1}", "manager",
                            [f"press /Factory/Line{i}/Storage/HireButton", "press /Ui/Windows/HireFactory/Buy",
                             "press /Ui/Windows/HireFactory/Close"]))
            ups.append((machine, f"machine {i + 1}", (MACHINES, i),
                        [f"press /Factory/Line{i}/UpgradeMachine", "press /Ui/Windows/Factory/Buy",
                         "press /Ui/Windows/Factory/Close"]))
            ups.append((truck, f"truck {i + 1}", (TRUCKS, i),
                        [f"press /Factory/Line{i}/Truck/Upgrade", "press /Ui/Windows/Truck/Buy",
                         "press /Ui/Windows/Truck/Close"]))
            for s, price in enumerate(panel):
                ups.append((price, f"line {i + 1} milestone {s + 1}", None,
                            [f"press /Factory/Line{i}/Milestones/Buy{s}"]))
        for j in shops:
            seller_manager, seller_price, manager_price = a[k:k + 3]
            k += 3
            self.sellers[j] = seller_manager > 0
            if not self.sellers[j]:
                big.append((manager_price, f"seller manager of checkout {j + 1}", "seller manager",
                            [f"press /Shop/Line{j}/HireManager", "press /Ui/Windows/ShopManager/Buy",
                             "press /Ui/Windows/ShopManager/Close"]))
            ups.append((seller_price, f"seller {j + 1}", (SELLERS, j),
                        [f"press /Shop/Line{j}/UpgradeSeller", "press /Ui/Windows/Seller/Buy",
                         "press /Ui/Windows/Seller/Close"]))
        ups.append((storage_price, "main storage", (STORAGE, 0),
                    ["press /Logistics/MainStorage/Upgrade", "press /Ui/Windows/MainStorage/Buy",
                     "press /Ui/Windows/MainStorage/Close"]))
        for s, price in enumerate(shop_panel):
            ups.append((price, f"shop milestone {s + 1}", None, [f"press /Shop/Milestones/Buy{s}"]))
        # The cheapest-upgrade button buys through the window of its kind, for the
        # line that window was last set to: usually the button's own target, but
        # opening a window for another line since changes it (see the report).
        cheapest = (cheapest_price, cheapest_on, (general, inner), window_ids.get(general))
        return big, ups, cheapest

    def shop(self, money):
        """Buys what a sensible player would now; returns the number of purchases."""
        bought = 0
        for look in range(20):  # a few purchases a look at most
            big, ups, (cheapest_price, cheapest_on, target, window_id) = self.offers()
            if look == 0 and min(o[0] for o in big + ups) <= money:
                self.affordable.append(self.t)
            big = [o for o in big if (o[1], o[0]) not in self.failed]
            ups = [o for o in ups if (o[1], o[0]) not in self.failed]
            big.sort(key=lambda o: o[0])
            ups.sort(key=lambda o: o[0])
            affordable = [o for o in big if o[0] <= money]
            if affordable:
                price, what, kind, presses = affordable[0]
                if self.pay(kind, what, price, *presses):
                    bought += 1
                money = self.money()
                continue
            if big:
                rate = self.income_rate()
                if rate > 0 and (big[0][0] - money) / rate <= self.save_seconds:
                    return bought  # saving for it
                # Upgrades on the way only while they are small beside the goal.
                ups = [o for o in ups if o[0] <= self.goal_share * big[0][0]]
            if not ups or ups[0][0] > money:
                return bought
            price, what, button_target, presses = ups[0]
            if cheapest_on and button_target == target and window_id == target[1]:
                # The cheapest-upgrade button offers this very upgrade: one press.
                # (Its price label may be stale: it is worked out when the button
                # moves on to a target, not when the target is bought elsewhere.)
                presses = ["press /Ui/Cheapest"]
            if self.pay("upgrade", what, price, *presses):
                bought += 1
            money = self.money()
        return bought

    def level_up(self, w):
        if not w["levelup"]:
            return
        self.d.do("press /Ui/Hud/LevelUp")
        self.d.do("advance 1.3")  # the level reward is paid 1.2 s after the level-up
        self.t += 1.3
        # The special rewards of some levels wait in a popup with a Claim control.
        if not self.d.do("press /Ui/Windows/Reward/Claim"):
            shown, amount = self.d.ask("shown /Ui/Windows/Reward", "get /Ui/Hud GameUI._levelRewardMoneyTemp")
            if amount > 0 and not shown and amount != self.unclaimed:
                self.note(f"level reward of {amount:,.0f} waits in a popup that is not shown")
            self.unclaimed = amount

    def check_levels(self, w):
        if w["level"] != self.level:
            self.level = w["level"]
            self.level_times[self.level + 1] = self.t
            self.note(f"level {self.level + 1}")

    def end_state(self):
        """The levels reached, one line each for the factory and the shop."""
        q = []
        lines = [i for i in range(LINES) if self.open_lines[i]]
        shops = [j for j in range(CHECKOUTS) if self.open_checkouts[j]]
        for i in lines:
            q += [f"get /Factory/Line{i}/Machine ItemsCreator._itemLevel",
                  f"get /Factory/Line{i}/Machine ItemsCreator._createTimer",
                  f"get /Factory/Line{i}/Machine ItemsCreator._qtyProduction",
                  f"get /Factory/Line{i}/Truck CarStorage._level", f"get /Factory/Line{i}/Truck CarStorage._storage"]
        q += [f"get /Shop/Line{j} ShopLine._levelSeller" for j in shops]
        q += ["get /Logistics/MainStorage MainStorage._levelMainStorage",
              "get /Logistics/MainStorage MainStorage.mainStorageVolume"]
        a = self.d.ask(*q)
        factory = []
        for n, i in enumerate(lines):
            level, timer, qty, truck, load = a[5 * n:5 * n + 5]
            factory.append(f"{i + 1}: machine {level + 1} ({timer:.2f} s, {qty} a product), truck {truck + 1} ({load})")
        sellers = a[5 * len(lines):5 * len(lines) + len(shops)]
        storage, volume = a[-2:]
        return ["  lines at the end: " + "; ".join(factory),
                "  sellers at the end: " + ", ".join(f"{j + 1}: level {lv + 1}" for j, lv in zip(shops, sellers))
                + f"; main storage level {storage + 1} ({volume})"]

    # ------------------------------------------------------------ the session
    def advance(self, seconds):
        self.d.do(f"advance {seconds}")
        self.t += seconds

    def watch(self, w):
        if self.first_sale is None and w["money"] > 0:
            self.first_sale = self.t
            self.note("first sale")
        self.earned_marks.append((self.t, w["money"] + self.spent))
        self.earned_marks = [m for m in self.earned_marks if m[0] >= self.t - 90]
        self.check_levels(w)

    def tutorial(self, limit):
        """Plays the tutorial as its texts ask; returns when it is done or at the limit."""
        d = self.d
        hired = False
        while self.t < limit:
            step, done = d.ask("get /Ui/Tutorial Tutorial._steps", "store has TutorialDone")
            if done:
                self.tutorial_done = self.t
                self.note("tutorial done")
                return True
            w = self.read_world()
            self.watch(w)
            if step == 0:
                d.do("press /Ui/Tutorial/Next")
            elif step == 2:
                d.do("tap /Factory/Line0/Machine")
            elif step == 3:
                d.do("tap /Factory/Line0/Truck")
            elif step == 4:
                if w["stock"] >= 1:
                    d.do("press /Shop/Line0/Sell")
            elif step == 5:
                price = d.ask("get /Shop/Line0 ShopLine.costUpgrade")[0]
                if w["money"] >= price:  # the window stays open until the next text
                    self.pay("upgrade", "seller 1", price, "press /Shop/Line0/UpgradeSeller",
                             "press /Ui/Windows/Seller/Buy")
            elif step == 6:
                d.do("press /Ui/Windows/Seller/Close", "press /Ui/Tutorial/Next")
            elif step == 7:
                price = d.ask("get /Shop/Line0 ShopLine.coastSellerManager")[0]
                if w["money"] >= price and not hired:
                    if self.pay("seller manager", "seller manager of checkout 1", price,
                                "press /Shop/Line0/HireManager", "press /Ui/Windows/ShopManager/Buy"):
                        hired = True
                        self.sellers[0] = True
                else:
                    self.work(w)
            self.level_up(w)
            self.advance(STEP)
        return False

    def status(self, w):
        """One line a minute on stderr with --verbose: where the money comes from."""
        for j, busy in w["busy"].items():
            self.busy_samples[j] = self.busy_samples.get(j, 0) + (1 if busy else 0)
        self.samples += 1
        if not self.verbose or self.t - self.last_status < 60:
            return
        self.last_status = self.t
        busy = " ".join(f"{100 * n // max(self.samples, 1)}%" for _, n in sorted(self.busy_samples.items()))
        lines = " ".join(f"{line['storage']}/{line['capacity']}" for _, line in sorted(w["lines"].items()))
        print(f"{clock(self.t)}  money {w['money']:,.0f}  income {self.income_rate() * 60:,.0f}/min  "
              f"stock {w['stock']}/{w['volume']}  checkouts busy {busy}  line storage/truck {lines}",
              file=sys.stderr, flush=True)
        self.busy_samples, self.samples = {}, 0

    def play(self, seconds):
        while self.t < seconds:
            w = self.read_world()
            self.watch(w)
            self.status(w)
            self.level_up(w)
            if self.t - self.last_shop >= SHOP_EVERY:
                self.last_shop = self.t
                if self.shop(w["money"]):
                    w = self.read_world()
            self.work(w)
            self.advance(STEP)


# ---------------------------------------------------------------- report
def report(p, minutes):
    out = []
    out.append(f"Pacing of the game scene: an attentive new player, {minutes} game minutes")
    out.append("")
    out.append("Timeline (game minute:second)")
    for t, text in p.timeline:
        out.append(f"  {clock(t)}  {text}")
    out.append("")
    upgrades = [t for t, kind, _, _ in p.purchases if kind == "upgrade"]
    out.append("Upgrades bought per 5 minutes")
    counts = []
    for start in range(0, int(minutes * 60), 300):
        n = sum(1 for t in upgrades if start <= t < start + 300)
        counts.append(n)
        out.append(f"  {start // 60:2d}-{start // 60 + 5:2d} min: {n}")
    times = [0.0] + sorted(t for t, _, _, _ in p.purchases) + [p.t]
    gaps = [(b - a, a) for a, b in zip(times, times[1:])]
    longest, at = max(gaps)
    after_tutorial = [(g, a) for g, a in gaps if p.tutorial_done is not None and a >= p.tutorial_done]
    long_waits = sum(1 for g, _ in after_tutorial if g > 120)
    out.append("")
    out.append("Summary")
    out.append(f"  first sale:      {clock(p.first_sale) if p.first_sale is not None else 'never'}")
    out.append(f"  tutorial done:   {clock(p.tutorial_done) if p.tutorial_done is not None else 'never'}")
    lines = [(t, what) for t, kind, what, _ in p.purchases if kind == "line"]
    out.append("  factory lines:   " + (", ".join(f"{w.split()[-1]} at {clock(t).strip()}" for t, w in lines) or "none"))
    for kind, label in (("checkout", "checkouts:"), ("expansion", "expansions:"), ("manager", "line managers:"),
                        ("seller manager", "seller managers:")):
        items = [(t, what) for t, k, what, _ in p.purchases if k == kind]
        out.append(f"  {label:<16} " + (", ".join(f"{w.split()[-1]} at {clock(t).strip()}" for t, w in items)
                                         or "none"))
    out.append("  levels:          " + ", ".join(f"{lv} at {clock(t).strip()}" for lv, t in sorted(p.level_times.items())))
    out.append(f"  upgrades:        {len(upgrades)} ({', '.join(str(c) for c in counts)} per 5 min)")
    out.append(f"  longest wait:    {longest:.0f} s with nothing bought, from {clock(at).strip()}")
    out.append(f"  waits over 2 min after the tutorial: {long_waits}"
               + (" (" + ", ".join(f"{g:.0f} s from {clock(a).strip()}" for g, a in after_tutorial if g > 120) + ")"
                  if long_waits else ""))
    moments = [p.tutorial_done or 0.0] + [t for t in p.affordable if t >= (p.tutorial_done or 0.0)] + [p.t]
    dry, dry_at = max((b - a, a) for a, b in zip(moments, moments[1:]))
    out.append(f"  longest stretch with nothing affordable after the tutorial: {dry:.0f} s, from {clock(dry_at).strip()}")
    money = p.money()
    out.append(f"  money at the end: {money:,.0f}; level {p.level + 1}")
    out.extend(p.end_state())
    return "\n".join(out), {"first_sale": p.first_sale, "tutorial_done": p.tutorial_done, "lines": lines}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", default=os.path.join(root, "build/default/dulcora"))
    ap.add_argument("--scene", default=os.path.join(root, "scene/dulcora.json"))
    ap.add_argument("--minutes", type=float, default=60)
    ap.add_argument("--clock", default=DATE, help="the local clock's start (the driver's --clock)")
    ap.add_argument("--check", action="store_true", help="assert the early aims; exit 1 if one fails")
    ap.add_argument("--taps-per-second", type=float, default=TAPS_PER_SECOND,
                    help=f"the player's taps and presses in the world (default {TAPS_PER_SECOND:g})")
    ap.add_argument("--save-seconds", type=float, default=SAVE_SECONDS,
                    help=f"income time within which the player saves for a big purchase (default {SAVE_SECONDS:g})")
    ap.add_argument("--goal-share", type=float, default=GOAL_SHARE,
                    help=f"while saving up, the largest upgrade bought as a share of the goal (default {GOAL_SHARE:g})")
    ap.add_argument("--verbose", action="store_true", help="the timeline as it happens, on stderr")
    args = ap.parse_args()

    drv = Driver(args.bin, args.scene, args.clock)
    drv.do("start", f"timeserver reply {SERVER_DATE}", "frames 2")
    player = Player(drv, args.verbose, args.taps_per_second, args.save_seconds, args.goal_share)
    seconds = args.minutes * 60
    if player.tutorial(seconds):
        player.play(seconds)
    text, facts = report(player, args.minutes)
    drv.close()
    print(text)
    if args.check:
        problems = []
        if facts["first_sale"] is None or facts["first_sale"] >= 60:
            problems.append("the first sale came after the first minute")
        if facts["tutorial_done"] is None or facts["tutorial_done"] >= 300:
            problems.append("the tutorial took 5 minutes or more")
        if not facts["lines"]:
            problems.append(f"no second factory line within {args.minutes:g} minutes")
        for p in problems:
            print(f"pacing check failed: {p}", file=sys.stderr)
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
