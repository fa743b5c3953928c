"""Ritmova's benchmarks: a private X desktop per display, one module per report section.

Started by bench/run as `python3 -m measure` with bench/ on the module path, after it has built
what this needs into build-bench/. Every program under test runs from a copy in a fresh
temporary folder, because Ritmova keeps tap.ini beside its executable.
"""
