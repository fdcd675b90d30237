"""Writes the workbooks the reader tests read, with the libraries other programs use:
openpyxl for .xlsx and xlwt for .xls (Debian's python3-openpyxl and python3-xlwt, installed for
/usr/bin/python3). Run by the build: generate.py OUTPUT_FOLDER."""
import datetime
import os
import random
import struct
import sys
import zipfile

import openpyxl
import openpyxl.utils.datetime
import xlwt

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def school_xlsx(path, epoch=None, iso_dates=False):
    # A hidden sheet first; then a title merged over the heading row (which is row 3), texts with
    # leading zeros, a student number stored as a number with a zero-padding format, dates and
    # times in several formats, a boolean, a formula error, an empty row and column; a third sheet.
    wb = openpyxl.Workbook()
    if epoch is not None:
        wb.epoch = epoch
    if iso_dates:
        wb.iso_dates = True
    hidden = wb.active
    hidden.title = "隐藏的表"
    hidden["A1"] = "不显示"
    ws = wb.create_sheet("学生名单")
    wb.active = 1
    hidden.sheet_state = "hidden"
    ws["A1"] = "2024学年初一学生名单"
    ws.merge_cells("A1:F1")
    ws["A3"], ws["B3"], ws["C3"], ws["D3"], ws["E3"], ws["F3"] = "学号", "名字", "出生年月日", "到校时间", "住校", "备注"
    ws.merge_cells("F3:G3")
    ws.append(["00123", "张三", datetime.date(2012, 5, 3), datetime.time(7, 30), True, None, "x"])
    ws.append([123, "李四", datetime.datetime(2011, 11, 30, 13, 45, 10), datetime.time(18, 0, 5), False])
    ws["A5"].number_format = "00000"
    ws["C4"].number_format = 'yyyy"年"m"月"d"日"'
    ws["C5"].number_format = "yyyy-mm-dd hh:mm:ss"
    ws["D4"].number_format = "hh:mm"
    ws["D5"].number_format = "h:mm:ss AM/PM"
    ws.append([])
    ws["A7"] = " 20240105 "
    ws["B7"] = "王五"
    ws["C7"] = "#DIV/0!"
    ws["D7"] = 85.25
    ws["D7"].number_format = "0.0"
    ws["H7"] = "末列"
    marks = wb.create_sheet("成绩")
    marks.append(["学号", "语文", "数学"])
    for i in range(1, 4):
        marks.append(["2024%04d" % i, 60 + i, 90.5 - i])
    wb.save(path)


school_xlsx(os.path.join(out, "openpyxl-school.xlsx"))
school_xlsx(os.path.join(out, "openpyxl-school-1904.xlsx"), epoch=openpyxl.utils.datetime.CALENDAR_MAC_1904)
school_xlsx(os.path.join(out, "openpyxl-school-isodates.xlsx"), iso_dates=True)


def school_xls(path, dates_1904=False):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = dates_1904
    hidden = wb.add_sheet("隐藏的表")
    hidden.visibility = 1
    hidden.write(0, 0, "不显示")
    ws = wb.add_sheet("学生名单")
    wb.active_sheet = 1
    ws.write_merge(0, 0, 0, 5, "2024学年初一学生名单")
    for c, h in enumerate(["学号", "名字", "出生年月日", "到校时间", "住校"]):
        ws.write(2, c, h)
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    date_time = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    time = xlwt.easyxf(num_format_str="hh:mm")
    ws.write(3, 0, "00123")
    ws.write(3, 1, "张三")
    ws.write(3, 2, datetime.date(2012, 5, 3), date)
    ws.write(3, 3, datetime.time(7, 30), time)
    ws.write(3, 4, True)
    ws.write(4, 0, 20240102)
    ws.write(4, 1, "李四")
    ws.write(4, 2, datetime.datetime(2011, 11, 30, 13, 45, 10), date_time)
    ws.write(4, 4, False)
    ws.write(6, 0, 85.25)
    ws.write(6, 1, 123, xlwt.easyxf(num_format_str="00000"))
    ws.write(6, 7, "末列")
    marks = wb.add_sheet("成绩")
    marks.write(0, 0, "学号")
    marks.write(0, 1, "语文")
    marks.write(1, 0, "20240001")
    marks.write(1, 1, 61)
    wb.save(path)


school_xls(os.path.join(out, "xlwt-school.xls"))
school_xls(os.path.join(out, "xlwt-school-1904.xls"), dates_1904=True)


# --- Files a reader must refuse with a clear message. ---
damaged = os.path.join(out, "damaged")
os.makedirs(damaged, exist_ok=True)


def compound_file(streams):
    """A compound file (version 3, 512-byte sectors) holding `streams`, a list of (name, bytes):
    streams under 4096 bytes go into the mini stream, as the format wants."""
    END, FREE, FAT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    sectors, fat = [], []

    def chain(data):
        if not data:
            return END
        start, count = len(sectors), (len(data) + 511) // 512
        for i in range(count):
            sectors.append(data[i * 512:(i + 1) * 512].ljust(512, b"\0"))
            fat.append(start + i + 1 if i < count - 1 else END)
        return start

    mini, mini_fat, starts = b"", [], {}
    for name, data in streams:
        if len(data) < 4096:
            count, first = (len(data) + 63) // 64, len(mini) // 64
            mini_fat += [first + i + 1 if i < count - 1 else END for i in range(count)]
            starts[name] = first if data else END
            mini += data.ljust(count * 64, b"\0")
    for name, data in streams:
        if len(data) >= 4096:
            starts[name] = chain(data)
    mini_start = chain(mini)
    mini_fat_start = chain(b"".join(struct.pack("<I", x) for x in mini_fat)) if mini_fat else END
    entries = [("Root Entry", 5, mini_start, len(mini))] + [(n, 2, starts[n], len(d)) for n, d in streams]
    directory = b""
    for i, (name, kind, start, size) in enumerate(entries):
        encoded = name.encode("utf-16-le") + b"\0\0"
        right = i + 1 if 1 <= i < len(entries) - 1 else FREE
        child = 1 if i == 0 and len(entries) > 1 else FREE
        directory += encoded.ljust(64, b"\0") + struct.pack("<HBBIII", len(encoded), kind, 1, FREE, right, child)
        directory += b"\0" * 36 + struct.pack("<IQ", start, size)
    directory_start = chain(directory)
    fat_sectors = 1
    while len(sectors) + fat_sectors > fat_sectors * 128:
        fat_sectors += 1
    fat_ids = list(range(len(sectors), len(sectors) + fat_sectors))
    fat += [FAT] * fat_sectors
    fat += [FREE] * (fat_sectors * 128 - len(fat))
    for i in range(fat_sectors):
        sectors.append(b"".join(struct.pack("<I", x) for x in fat[i * 128:(i + 1) * 128]))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, fat_sectors, directory_start, 0, 4096, mini_fat_start,
                          (len(mini_fat) * 4 + 511) // 512, END, 0)
    header += b"".join(struct.pack("<I", x) for x in (fat_ids + [FREE] * (109 - len(fat_ids))))
    return header + b"".join(sectors)


def write(name, data):
    with open(os.path.join(damaged, name), "wb") as f:
        f.write(data)


def small_biff():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("小表")
    ws.write(0, 0, "学号")
    ws.write(1, 0, 20240001)
    ws.write_merge(2, 2, 0, 1, "合并")
    return wb.get_biff_data()


rng = random.Random(12)
biff = small_biff()
# A workbook whose stream is small enough for the mini stream: read like any other.
with open(os.path.join(out, "ministream.xls"), "wb") as f:
    f.write(compound_file([("Workbook", biff)]))
# An .xls with a password: a FILEPASS record right after the workbook's BOF.
bof = 4 + struct.unpack("<H", biff[2:4])[0]
write("password.xls", compound_file([("Workbook", biff[:bof] + struct.pack("<HHHHH", 0x2F, 6, 1, 1, 1) + biff[bof:])]))
# An encrypted .xlsx is a compound file with the encrypted package inside.
write("encrypted.xlsx", compound_file([("EncryptionInfo", bytes(rng.randrange(256) for _ in range(200))),
                                       ("EncryptedPackage", bytes(rng.randrange(256) for _ in range(6000)))]))
# A compound file that is no workbook: a document of a word processor.
write("document.xls", compound_file([("WordDocument", bytes(rng.randrange(256) for _ in range(5000)))]))

source = os.path.join(out, "openpyxl-school.xlsx")
with zipfile.ZipFile(source) as z:
    members = {n: z.read(n) for n in z.namelist()}


def rezip(name, replace=None, drop=(), stored=False):
    path = os.path.join(damaged, name)
    method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(path, "w", method) as z:
        for n, data in members.items():
            if n not in drop:
                z.writestr(n, (replace or {}).get(n, data))
    return path


with open(source, "rb") as f:
    whole = f.read()
write("truncated.xlsx", whole[: len(whole) // 2])
# A wrong checksum: one digit of a stored member changed after the archive was written.
path = rezip("bad-checksum.xlsx", stored=True)
with open(path, "rb") as f:
    data = f.read()
assert data.count(b"<v>61</v>") == 1
write("bad-checksum.xlsx", data.replace(b"<v>61</v>", b"<v>71</v>"))
rezip("bad-xml.xlsx", {"xl/worksheets/sheet1.xml": members["xl/worksheets/sheet1.xml"][:300]})
rezip("doctype.xlsx", {"xl/workbook.xml": b'<?xml version="1.0"?><!DOCTYPE workbook [<!ENTITY a "aaaaaaaaaa">'
                                         b'<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><workbook>&b;</workbook>'})
ns = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rezip("deep.xlsx", {"xl/worksheets/sheet1.xml": b"<worksheet " + ns + b"><sheetData>" + b"<row>" * 100
                    + b"</row>" * 100 + b"</sheetData></worksheet>"})
rezip("bad-string-index.xlsx", {"xl/worksheets/sheet1.xml": b"<worksheet " + ns + b'><sheetData><row r="1">'
                                b'<c r="A1" t="s"><v>99999</v></c></row></sheetData></worksheet>'})
rezip("no-workbook.xlsx", drop=("xl/workbook.xml",))
with zipfile.ZipFile(os.path.join(damaged, "document.xlsx"), "w") as z:
    z.writestr("[Content_Types].xml", b"<Types/>")
    z.writestr("word/document.xml", b"<document/>")
with zipfile.ZipFile(os.path.join(damaged, "binary-workbook.xlsx"), "w") as z:
    z.writestr("[Content_Types].xml", b"<Types/>")
    z.writestr("xl/workbook.bin", b"\0" * 100)
with zipfile.ZipFile(os.path.join(damaged, "opendocument.xlsx"), "w") as z:
    z.writestr("mimetype", b"application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml", b"<document-content/>")
# A zip bomb: a worksheet of 210 MB of blanks, a few hundred kilobytes packed.
with zipfile.ZipFile(os.path.join(damaged, "bomb.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in members.items():
        if n != "xl/worksheets/sheet1.xml":
            z.writestr(n, data)
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
        f.write(b"<worksheet " + ns + b"><sheetData>")
        blanks = b" " * (1024 * 1024)
        for _ in range(210):
            f.write(blanks)
        f.write(b"</sheetData></worksheet>")


# --- Workbook streams built record by record, for what the files above may not hold. ---
def record(kind, data):
    return struct.pack("<HH", kind, len(data)) + data


def workbook_stream(globals_records, sheet_records, sheet_name_record):
    """Globals, one sheet record pointing at the sheet substream, and the substream."""
    head = b"".join(globals_records)
    probe = sheet_name_record(0)
    offset = len(head) + len(probe) + len(record(0x000A, b""))
    return head + sheet_name_record(offset) + record(0x000A, b"") + b"".join(sheet_records)


def wide(text):
    return text.encode("utf-16-le")


def rk_int(n, hundredths=False):
    return (n << 2) | 2 | (1 if hundredths else 0)


# BIFF 8: shared strings with a string whose characters go on in a CONTINUE record and change
# width there, RK numbers (whole, in hundredths, a double's top bits), MULRK over three styles
# (general, a date, zero padding), a formula's text result, an error value, a merged block.
bof8 = lambda kind: record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0, 1997, 0, 6))
xf = lambda fmt: record(0x00E0, struct.pack("<HH", 0, fmt) + b"\0" * 16)
sst_first = struct.pack("<II", 2, 2) + struct.pack("<HB", 2, 1) + wide("学号") + struct.pack("<HB", 5, 0) + b"abc"
globals8 = [bof8(0x0005), record(0x0042, struct.pack("<H", 1200)), record(0x0022, struct.pack("<H", 0)),
            record(0x041E, struct.pack("<HHB", 164, 4, 0) + b"0000"), xf(0), xf(14), xf(164),
            record(0x00FC, sst_first), record(0x003C, b"\x01" + wide("张三"))]
cell = lambda row, col, xf_index: struct.pack("<HHH", row, col, xf_index)
half = struct.unpack("<Q", struct.pack("<d", 0.5))[0] >> 32
sheet8 = [bof8(0x0010), record(0x0200, struct.pack("<IIHHH", 0, 5, 0, 3, 0)),
          record(0x00FD, cell(0, 0, 0) + struct.pack("<I", 0)), record(0x00FD, cell(0, 1, 0) + struct.pack("<I", 1)),
          record(0x027E, cell(1, 0, 0) + struct.pack("<I", rk_int(12345))),
          record(0x027E, cell(1, 1, 0) + struct.pack("<I", rk_int(8525, True))),
          record(0x00BD, struct.pack("<HH", 2, 0) + struct.pack("<HI", 1, rk_int(40301)) + struct.pack("<HI", 2, rk_int(123))
                 + struct.pack("<HI", 0, half) + struct.pack("<H", 2)),
          record(0x0006, cell(3, 0, 0) + struct.pack("<BBBBHH", 0, 0, 0, 0, 0, 0xFFFF) + b"\0" * 6),
          record(0x0207, struct.pack("<HB", 2, 1) + wide("甲乙")),
          record(0x0006, cell(3, 1, 0) + struct.pack("<d", 42.0) + b"\0" * 6),
          record(0x0205, cell(3, 2, 0) + struct.pack("<BB", 0x2A, 1)),
          record(0x00E5, struct.pack("<HHHHH", 1, 4, 4, 0, 2)), record(0x000A, b"")]
name8 = lambda offset: record(0x0085, struct.pack("<IBBBB", offset, 0, 0, 2, 1) + wide("成绩"))
with open(os.path.join(out, "records.xls"), "wb") as f:
    f.write(compound_file([("Workbook", workbook_stream(globals8, sheet8, name8))]))

# BIFF 5, as Chinese spreadsheet programs saved in the nineties: texts in the code page (GBK).
bof5 = lambda kind: record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0, 1995))
gbk = lambda text: text.encode("gbk")
globals5 = [bof5(0x0005), record(0x0042, struct.pack("<H", 936))]
sheet5 = [bof5(0x0010), record(0x0204, cell(0, 0, 0) + struct.pack("<H", len(gbk("张三"))) + gbk("张三")),
          record(0x0203, cell(0, 1, 0) + struct.pack("<d", 85.5)), record(0x000A, b"")]
name5 = lambda offset: record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(gbk("学生"))) + gbk("学生"))
with open(os.path.join(out, "biff5-gbk.xls"), "wb") as f:
    f.write(compound_file([("Book", workbook_stream(globals5, sheet5, name5))]))

# Formulas as scripts write them, without their results: openpyxl leaves the value out, xlwt
# stores an empty result for every one. A spreadsheet program works them out when it saves.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "公式"
ws.append([80, "=A1+5", "=A1&\"分\""])
wb.save(os.path.join(out, "openpyxl-formulas.xlsx"))
book = xlwt.Workbook()
sheet = book.add_sheet("公式")
sheet.write(0, 0, 80)
sheet.write(0, 1, xlwt.Formula("A1+5"))
sheet.write(0, 2, xlwt.Formula('A1&"分"'))
book.save(os.path.join(out, "xlwt-formulas.xls"))
