"""Prints the top-level windows of the program vexo as the accessibility bus shows them, one a
line: role, title and the texts of its push buttons, separated by tabs (the buttons by "|").
Needs the session's accessibility bus and a program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1."""
import pyatspi


def push_buttons(node, out, depth=0):
    if depth > 10:
        return
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        if child.getRoleName() == "push button":
            out.append(child.name)
        push_buttons(child, out, depth + 1)


for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.name != "vexo":
        continue
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is None:
            continue
        names = []
        push_buttons(window, names)
        print("\t".join([window.getRoleName(), window.name, "|".join(names)]))
