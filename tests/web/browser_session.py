#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A teacher and a parent at veltrane-web in headless chromium (Debian's chromium, chromedriver
and python3-selenium): browser_session.py BASE_URL USER PASSWORD CODE SHOTS_DIR.
The teacher logs in, types marks into 初一一班's sheet by keyboard, pastes a block as from a
spreadsheet and saves; opens another grade's sheet by editing the URL and is refused. The parent
opens the student's page with the code. Prints one line per step; exits 1 at the first that fails.
Screenshots at a phone's width (375 px) and at a desktop's go to SHOTS_DIR. The browser is
started by the chromedriver whose address VELTRANE_CHROMEDRIVER gives (the test run's fixture),
else by a chromedriver of its own."""
import os
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

base, user, password, code, shots = sys.argv[1:6]


def check(what, ok):
    print(("ok " if ok else "FAILED ") + what, flush=True)
    if not ok:
        print(driver.page_source[:3000], flush=True)
        driver.quit()
        sys.exit(1)


options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for o in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--lang=zh-CN"):
    options.add_argument(o)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
# The run's chromedriver (its address in VELTRANE_CHROMEDRIVER), else one of this script's own.
if os.environ.get("VELTRANE_CHROMEDRIVER"):
    driver = webdriver.Remote(command_executor=os.environ["VELTRANE_CHROMEDRIVER"], options=options)
else:
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
driver.set_page_load_timeout(30)


def wait_for(condition):
    """Whether the page came to `condition` within 20 s: a key or a click that submits a form
    returns before the next page is there."""
    try:
        WebDriverWait(driver, 20).until(condition)
        return True
    except Exception:
        return False


def shoot(name):
    for width, label in ((375, "phone"), (1280, "desktop")):
        driver.set_window_size(width, 900)
        driver.save_screenshot(os.path.join(shots, f"{name}-{label}.png"))


try:
    driver.set_window_size(375, 900)
    driver.get(base + "/login")
    driver.find_element(By.NAME, "user").send_keys(user)
    driver.find_element(By.NAME, "password").send_keys(password + Keys.ENTER)
    check("logged in", wait_for(lambda d: "我的班级" in d.title))
    shoot("classes")
    Select(driver.find_element(By.NAME, "exam")).select_by_visible_text("期中")
    driver.find_element(By.CSS_SELECTOR, "form.choose button").click()
    check("期中 chosen", wait_for(lambda d: "exam=1" in d.current_url))
    driver.find_element(By.LINK_TEXT, "录入成绩").click()
    check("the sheet of 初一 一班 期中", wait_for(lambda d: "初一 一班 期中" in d.title))
    cells = driver.find_elements(By.CSS_SELECTOR, "table.sheet input[name^='m_']")
    check("three students, one subject", len(cells) == 3)
    # By keyboard: Enter moves down a row.
    cells[0].click()
    cells[0].send_keys(Keys.CONTROL, "a")
    cells[0].send_keys("61.5" + Keys.ENTER)
    active = driver.switch_to.active_element
    check("Enter moved to the next student", active.get_attribute("name") == cells[1].get_attribute("name"))
    active.send_keys(Keys.CONTROL, "a")
    active.send_keys("缺考")
    # A block pasted into the last cell from a spreadsheet (a column of two: the second has no row).
    driver.execute_script(
        "const dt = new DataTransfer(); dt.setData('text', '88\\n77\\n');"
        "arguments[0].dispatchEvent(new ClipboardEvent('paste', {clipboardData: dt, bubbles: true, cancelable: true}));",
        cells[2])
    check("the paste filled the cell", cells[2].get_attribute("value") == "88")
    cells[2].send_keys(Keys.END, "0")
    check("a mark above the full mark is marked at once", "bad" in cells[2].get_attribute("class"))
    cells[2].send_keys(Keys.BACKSPACE)
    shoot("sheet")
    driver.find_element(By.CSS_SELECTOR, "p.actions button").click()
    check("saved", wait_for(lambda d: "已保存" in d.page_source))
    # Another grade's class by editing the address.
    driver.get(base + "/sheet?grade=2&class=1&exam=1")
    check("another class is refused", "你没有这个班级的权限" in driver.page_source and "钱七" not in driver.page_source)
    driver.get(base + "/class?grade=1&class=1&exam=1")
    check("statistics", "一分一段表" in driver.page_source)
    shoot("statistics")
    driver.find_element(By.CSS_SELECTOR, "header form.logout button").click()
    check("logged out", wait_for(lambda d: "教师登录" in d.page_source))

    driver.set_window_size(375, 900)
    driver.get(base + "/parent")
    driver.find_element(By.NAME, "code").send_keys(code.lower() + Keys.ENTER)
    check("the parent sees the student", wait_for(lambda d: "张三" in d.page_source and "期中" in d.page_source))
    page = driver.page_source
    check("and no one else", all(name not in page for name in ("李四", "王五", "赵六", "钱七")))
    check("and no rank", "名次" not in page)
    shoot("student")
finally:
    driver.quit()
print("done", flush=True)
