"""Writes docs/benchmarks.md. A run replaces the sections it ran (each starts with a heading
"## N. ") and the machine, and keeps the other sections of the file as they were, in order.
The header says which run each section comes from."""

import re

TITLE = "# Ritmova benchmarks"
WHOLE_RUN = ("Written by `bench/run` from a real run; do not edit by hand. "
             "The whole run took {minutes:.1f} minutes.")
PARTIAL_RUNS = "Written by `bench/run` from real runs; do not edit by hand. "
RUN_PART = re.compile(r"(?i:sections?) ([0-9, –and]+?) from the run of "
                      r"(\d{4}-\d\d-\d\d \d\d:\d\d) UTC \(([0-9.]+) minutes")
EARLIER_PART = re.compile(r"(?i:sections?) ([0-9, –and]+?) from an earlier run")


def read_sections(text):
    """The header's lines, and each section's lines by its number ("machine" for the
    machine), each ending with one blank line."""
    header, sections, key = [], {}, None
    for line in text.splitlines():
        if line.startswith("## "):
            number = re.match(r"## (\d+)\. ", line)
            key = int(number.group(1)) if number else "machine"
            sections[key] = []
        (header if key is None else sections[key]).append(line)
    for lines in sections.values():
        if lines[-1] != "":
            lines.append("")
    return header, sections


def parse_numbers(label):
    """{1, 3, 4, 5, 6} from "1 and 3–6"."""
    numbers = set()
    for first, last in re.findall(r"(\d+)(?:–(\d+))?", label):
        numbers.update(range(int(first), int(last or first) + 1))
    return numbers


def label(numbers):
    """"section 2", "sections 5 and 6" or "sections 1 and 3–6"."""
    ordered, ranges = sorted(numbers), []
    for number in ordered:
        if ranges and number == ranges[-1][1] + 1:
            ranges[-1][1] = number
        else:
            ranges.append([number, number])
    parts = []
    for a, b in ranges:
        parts += [f"{a}–{b}"] if b > a + 1 else [str(n) for n in range(a, b + 1)]
    text = parts[0] if len(parts) == 1 else ", ".join(parts[:-1]) + " and " + parts[-1]
    return ("section " if len(numbers) == 1 else "sections ") + text


def earlier_runs(header, sections):
    """The runs that the existing file's sections come from: (numbers, date, minutes), date and
    minutes None where the header does not say."""
    text = " ".join(header)
    numbered = {key for key in sections if key != "machine"}
    whole = re.search(r"The whole run took ([0-9.]+) minutes", text)
    if whole:
        machine = "\n".join(sections.get("machine", []))
        date = re.search(r"Run on (\d{4}-\d\d-\d\d \d\d:\d\d) UTC", machine)
        return [(numbered, date.group(1) if date else None, whole.group(1))]
    runs = [(parse_numbers(n), date, minutes) for n, date, minutes in RUN_PART.findall(text)]
    runs += [(parse_numbers(n), None, None) for n in EARLIER_PART.findall(text)]
    known = set().union(*(numbers for numbers, _, _ in runs))
    if numbered - known:
        runs.append((numbered - known, None, None))
    return runs


def header_line(runs, minutes):
    """runs: (numbers, date, minutes) with this run first."""
    if len(runs) == 1:
        return WHOLE_RUN.format(minutes=minutes)
    parts = []
    for index, (numbers, date, took) in enumerate(runs):
        if date is None:
            parts.append(f"{label(numbers)} from an earlier run")
            continue
        note = "; the machine below is this run's" if index == 0 else ""
        parts.append(f"{label(numbers)} from the run of {date} UTC ({took} minutes{note})")
    text = "; ".join(parts)
    return PARTIAL_RUNS + text[0].upper() + text[1:] + "."


def write(path, machine, ran, started, minutes):
    """Writes the report: machine's lines, ran's sections ({number: lines}) and the sections
    of the existing file at path that this run did not refresh."""
    header, sections = read_sections(path.read_text()) if path.exists() else ([], {})
    runs = [(set(ran), f"{started:%Y-%m-%d %H:%M}", f"{minutes:.1f}")]
    for numbers, date, took in earlier_runs(header, sections):
        kept = numbers - set(ran)
        if kept:
            runs.append((kept, date, took))
    sections.update(ran, machine=machine)
    numbers = sorted(key for key in sections if key != "machine")
    text = [TITLE, "", header_line(runs, minutes), "", *sections["machine"]]
    for number in numbers:
        text += sections[number]
    path.write_text("\n".join(text))
