"""The process tree of a program under test (the web engine runs several processes) and its
memory, read from /proc."""

import os


def _parent_map():
    parents = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold blanks and parentheses: the fields follow the last ")".
        fields = stat[stat.rindex(")") + 2:].split()
        parents[int(name)] = int(fields[1])
    return parents


def tree(root_pid):
    """The pids of `root_pid` and all its descendants that are alive now."""
    parents = _parent_map()
    children = {}
    for pid, ppid in parents.items():
        children.setdefault(ppid, []).append(pid)
    found, todo = [], [root_pid] if root_pid in parents else []
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def _kib(path, key):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory_kib(root_pid):
    """(PSS, RSS) summed over the tree, in KiB. PSS shares the pages that the engine's processes
    map in common, so the sum does not count shared libraries once per process."""
    pss = rss = 0
    for pid in tree(root_pid):
        pss += _kib("/proc/%d/smaps_rollup" % pid, "Pss")
        rss += _kib("/proc/%d/status" % pid, "VmRSS")
    return pss, rss


def names(root_pid):
    result = []
    for pid in tree(root_pid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                result.append((pid, f.read().strip()))
        except OSError:
            pass
    return result
