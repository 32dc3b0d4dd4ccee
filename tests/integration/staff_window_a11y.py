"""Drives vexo's staff window through the accessibility bus, as a screen reader sees it.

staff_window_a11y.py add ID NAME REMARK  opens the window from the toolbar, checks its opening
                                         state, types a record into the form and presses 添加;
                                         the record must then be in the list and the form empty.
staff_window_a11y.py check ID NAME REMARK  opens the window again; the list must hold the record.
The toolbar button opens a modal window, so it is clicked with the mouse (xdotool) at its box.
"""
import datetime
import subprocess
import sys
import time

import pyatspi

TITLE = "Orvane.语音主服务器.员工管理"
COLUMNS = ["序号", "员工编号", "姓名", "性别", "年龄", "籍贯", "证件类型", "证件号码", "出生日期",
           "照片", "简介", "备注", "是否在职", "入职时间", "离职时间"]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def poll(find, seconds):
    """What find() gives once it gives something, or None after `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes under the walk
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def wait(what, find, seconds=60):
    """Waits for find() with a deadline that a loaded machine meets."""
    return poll(find, seconds) or fail("no " + what)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "vexo":
            return a
    return None


def top(name_part):
    a = app()
    for window in (a or []):
        if window is not None and name_part in window.name:
            return window
    return None


def named(root, role, name):
    for node in walk(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"],
                   check=True)


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def inputs(window):
    """The form's inputs by their captions (the label just before each one, in the window's
    order): edit boxes, and the edit part of the combo boxes."""
    found = {}
    previous = None
    for node in window:
        role = node.getRoleName()
        if role == "text" and previous is not None and previous.getRoleName() == "label":
            found[previous.name] = node
        elif role == "combo box" and previous is not None:
            found[previous.name] = next(c for c in node if c.getRoleName() == "text")
        previous = node
    return found


def rows(window):
    tree = next(n for n in walk(window) if n.getRoleName() in ("tree", "tree table", "table"))
    table = tree.queryTable()
    out = []
    for r in range(table.nRows):
        out.append([table.getAccessibleAt(r, c).name for c in range(table.nColumns)])
    headers = [n.name for n in tree if n.getRoleName() == "table column header"]
    return headers, out


def mapped(title):
    """Whether the window system shows a window of this title (it may do so before the
    accessibility bus lists the window)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title],
                           capture_output=True, text=True)
    return bool(found.stdout.strip())


def open_window():
    """Clicks the toolbar button until the staff window is there: a click that comes before
    the main window takes input is lost. No click goes out once the window is mapped (it
    would land in the window)."""
    main = wait("main window", lambda: top("Orvane.语音主服务器"))
    button = wait("toolbar button", lambda: named(main, "push button", "员工管理"))
    end = time.monotonic() + 60
    while time.monotonic() < end:
        if not mapped(TITLE):
            click(button)
        window = poll(lambda: top(TITLE), 5)
        if window:
            return window
    return fail("no staff window")


def main():
    mode, number, name, remark = sys.argv[1:5]
    window = open_window()
    if window.name != TITLE:
        fail("title " + window.name)
    x, y, w, h = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if (w, h) != (633, 478):
        fail("size %dx%d" % (w, h))
    headers, listed = wait("list", lambda: rows(window))
    if headers != COLUMNS:
        fail("columns %s" % headers)
    boxes = inputs(window)
    if mode == "add":
        if listed:
            fail("list not empty at first: %s" % listed)
        today = datetime.date.today()
        hired = "%d年%d月%d日" % (today.year, today.month, today.day)
        if text_of(boxes["入职时间"]) != hired:
            fail("hiring date %r, not %r" % (text_of(boxes["入职时间"]), hired))
        if text_of(boxes["性别"]) != "男":
            fail("sex %r" % text_of(boxes["性别"]))
        boxes["编号"].queryEditableText().setTextContents(number)
        boxes["姓名"].queryEditableText().setTextContents(name)
        boxes["备注"].queryEditableText().setTextContents(remark)
        boxes["性别"].queryEditableText().setTextContents("女")
        add = named(window, "push button", "添加")
        add.queryAction().doAction(0)
        wait("emptied form", lambda: text_of(inputs(window)["编号"]) == "")
        headers, listed = rows(window)
        if any(text_of(box) for box in inputs(window).values()):
            fail("form not emptied")
    if len(listed) != 1:
        fail("list rows %s" % listed)
    row = listed[0]
    expected = {"员工编号": number, "姓名": name, "性别": "女", "备注": remark}
    for column, value in expected.items():
        if row[COLUMNS.index(column)] != value:
            fail("%s listed as %r, not %r" % (column, row[COLUMNS.index(column)], value))
    print("%s: row %s" % (mode, row))


main()
