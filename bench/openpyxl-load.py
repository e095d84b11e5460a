#!/usr/bin/python3
# openpyxl's time for opening a workbook and reading every cell of every
# sheet, in read-only mode, as the batch payment benchmark measures it:
# prints the median CPU seconds of the loads and the cell count, or
# "openpyxl missing" (exit 3) where python3-openpyxl is not installed.
# Usage: openpyxl-load.py FILE [LOADS]
import statistics
import sys
import time

try:
    import openpyxl
except ImportError:
    print("openpyxl missing")
    sys.exit(3)


def load(path):
    start = time.process_time()
    book = openpyxl.load_workbook(path, read_only=True)
    cells = sum(1 for sheet in book.worksheets for row in sheet.iter_rows(values_only=True) for value in row)
    book.close()
    return time.process_time() - start, cells


path = sys.argv[1]
loads = int(sys.argv[2]) if len(sys.argv) > 2 else 1
times = []
cells = 0
for _ in range(loads):
    seconds, cells = load(path)
    times.append(seconds)
print(statistics.median(times), cells)
