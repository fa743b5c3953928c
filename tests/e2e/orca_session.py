#!/usr/bin/python3
"""Runs the Orca screen reader inside a test's own desktop session.

Usage: orca_session.py ORCA-ARGUMENTS...
Orca refuses to start while any other Orca of the same user runs, even one in another session
(another test, or the user's own): it looks for them by process name. A test's session is its
own (private X display, D-Bus session and accessibility bus), so this launcher runs Orca's own
start-up with that one check answered "none". It never stops another Orca, unlike --replace.
"""
import runpy
import sys

launcher = runpy.run_path("/usr/bin/orca", run_name="orca_session")
main = launcher["main"]
main.__globals__["otherOrcas"] = lambda: []
sys.exit(main())
