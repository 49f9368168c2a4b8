"""Prints a workbook's sheets as JSON, as a spreadsheet program reads them."""

import json
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1])
print(json.dumps([
    {"name": sheet.title,
     "rows": [[cell.value for cell in row] for row in sheet.iter_rows()]}
    for sheet in workbook.worksheets
]))
