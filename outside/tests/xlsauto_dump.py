"""Dumps an .xlsx as lines for the automation tests: sheets, cells with their formats,
merged areas, column widths and row heights. Usage: xlsauto_dump.py book.xlsx out.txt"""
import sys

import openpyxl


def rgb(color):
    if color is None or color.type != "rgb" or color.rgb is None:
        return "-"
    return str(color.rgb)[-6:]


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    out = []
    for ws in book.worksheets:
        out.append("sheet\t%s" % ws.title)
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                b = c.border
                fill = rgb(c.fill.fgColor) if c.fill.fill_type == "solid" else "-"
                out.append("\t".join([
                    "cell", ws.title, c.coordinate, repr(c.value),
                    "bold" if c.font.b else "-", rgb(c.font.color), fill,
                    c.number_format, str(c.alignment.horizontal),
                    ",".join(str(s.style) for s in (b.left, b.top, b.right, b.bottom)),
                    rgb(b.left.color) + "," + rgb(b.bottom.color),
                    str(c.font.name), str(c.font.sz)]))
        for m in ws.merged_cells.ranges:
            out.append("merge\t%s\t%s" % (ws.title, m.coord))
        for key, dim in ws.column_dimensions.items():
            if dim.width:
                out.append("width\t%s\t%s\t%g" % (ws.title, key, dim.width))
        for key, dim in ws.row_dimensions.items():
            if dim.height:
                out.append("height\t%s\t%s\t%g" % (ws.title, key, dim.height))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main()
