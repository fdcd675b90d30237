# The workbook LibreOffice Calc converts into school.xlsx and school.xls (see make.sh): several
# sheets, a merged title above the heading row, texts with leading zeros, dates, a formula error,
# an empty row and column, a hidden sheet.
import datetime
import sys

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "成绩"
ws["A1"] = "2024学年上学期期中考试成绩"
ws.merge_cells("A1:E1")
ws.append([])
ws.append(["学号", "名字", "语文", "数学", "平均"])
ws.append(["00123", "张三", 85.5, 92, "=AVERAGE(C4:D4)"])
ws.append(["20240102", "李四", 78, 0, "=C5/D5"])
ws.append([])
ws.append(["20240104", "赵六", None, 100, None])
ws["G4"] = "备注"

st = wb.create_sheet("学生")
st.append(["学号", "名字", "出生年月日", "入学时间"])
st.append(["00123", "张三", datetime.date(2012, 5, 3), datetime.datetime(2024, 9, 1, 8, 30)])
st.append([20240102, "李四", datetime.date(2011, 11, 30), datetime.datetime(2024, 9, 1, 14, 5, 30)])
st["C2"].number_format = "yyyy-mm-dd"
st["C3"].number_format = 'yyyy"年"m"月"d"日"'
st["D2"].number_format = "yyyy-mm-dd hh:mm"
st["D3"].number_format = "yyyy-mm-dd hh:mm:ss"

hidden = wb.create_sheet("代码")
hidden.sheet_state = "hidden"
hidden["A1"] = "男"
hidden["A2"] = "女"

wb.save(sys.argv[1])
