#!/usr/bin/python3
"""The HTML parts list in a real browser: headless Chromium driven by
Selenium. Makes a small library and model, writes their parts list with
kelvanor-cli, and checks what a reader sees: every picture loaded, a row per
part and colour, the total, no console errors and no request outside the
file, re-sorting, the model's picture and its sub-models, and printing to
PDF with no row and no sub-model cut between pages.

Usage: parts_list_in_browser.py KELVANOR_CLI
"""
import base64
import os
import subprocess
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CLI = sys.argv.pop(1) if len(sys.argv) > 1 else "kelvanor-cli"

COLOURS = [("Red", 4, "#C91A09"), ("Blue", 1, "#0055BF"), ("Yellow", 14, "#F2CD37"),
           ("Trans_Clear", 47, "#FCFCFC")]


def write(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def make_fixture(root):
    lib = os.path.join(root, "lib")
    write(os.path.join(lib, "LDConfig.ldr"),
          [f"0 !COLOUR {name} CODE {code} VALUE {rgb} EDGE #333333" + (" ALPHA 128" if code == 47 else "")
           for name, code, rgb in COLOURS])
    # A box primitive, and parts of boxes of different sizes.
    write(os.path.join(lib, "p", "box.dat"), [
        "0 Box", "4 16 -1 -1 -1 1 -1 -1 1 -1 1 -1 -1 1", "4 16 -1 1 -1 1 1 -1 1 1 1 -1 1 1",
        "4 16 -1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1", "4 16 -1 -1 1 1 -1 1 1 1 1 -1 1 1",
        "4 16 -1 -1 -1 -1 -1 1 -1 1 1 -1 1 -1", "4 16 1 -1 -1 1 -1 1 1 1 1 1 1 -1",
        "2 24 -1 -1 -1 1 -1 -1", "2 24 -1 -1 -1 -1 -1 1", "2 24 -1 -1 -1 -1 1 -1"])
    model = ["0 Browser Test <Model>"]
    rows = 0
    for k in range(40):
        write(os.path.join(lib, "parts", f"{9000 + k}.dat"),
              # Descriptions of different lengths make rows of different heights.
              [f"0 Test Box {k} & <more>" + " long" * (k * 5 % 17) + f" end{k}", "0 BFC CERTIFY CCW",
               f"1 16 0 0 0 {10 + k} 0 0 0 8 0 0 0 {10 + (k * 7) % 30} box.dat"])
        for code in [c for _, c, _ in COLOURS][: 1 + k % 4]:
            model += [f"1 {code} 0 0 0 1 0 0 0 1 0 0 0 1 {9000 + k}.dat"] * (1 + (k + code) % 5)
            rows += 1
    model.append("1 4 0 0 0 1 0 0 0 1 0 0 0 1 ghost.dat")
    # Sub-models: a wing used three times (once mirrored), its tip inside it, and a tail.
    write(os.path.join(lib, "parts", "7000.dat"),
          ["0 Wing Plate", "1 16 0 0 0 30 0 0 0 4 0 0 0 20 box.dat"])
    write(os.path.join(root, "wing.ldr"), ["0 The Wing", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 7000.dat",
                                           "1 16 70 0 0 1 0 0 0 1 0 0 0 1 tip.ldr"])
    write(os.path.join(root, "tip.ldr"), ["0 The Tip", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 7000.dat"])
    write(os.path.join(root, "tail.ldr"), ["0 The Tail", "1 1 0 0 0 1 0 0 0 1 0 0 0 1 7000.dat"])
    model += ["1 4 0 -20 100 1 0 0 0 1 0 0 0 1 wing.ldr", "1 4 0 -20 -100 -1 0 0 0 1 0 0 0 1 wing.ldr",
              "1 4 0 -40 0 1 0 0 0 1 0 0 0 1 wing.ldr", "1 4 -200 0 0 1 0 0 0 1 0 0 0 1 tail.ldr"]
    rows += 2  # 7000 in red and in blue
    write(os.path.join(root, "model.ldr"), model)
    total = sum(1 for line in model if line.startswith("1 ") and ".dat" in line and "ghost" not in line) + 3 * 2 + 1
    return lib, os.path.join(root, "model.ldr"), rows, total


class PartsListInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        lib, model, cls.rows, cls.total = make_fixture(cls.dir.name)
        cls.html = os.path.join(cls.dir.name, "parts list.html")
        run = subprocess.run([CLI, "-q", "-f", "html", "-L", lib, "-o", cls.html, model],
                             capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        options = webdriver.ChromeOptions()
        for arg in ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,900",
                    "--user-data-dir=" + os.path.join(cls.dir.name, "profile")]:
            options.add_argument(arg)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.get("file://" + cls.html)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.dir.cleanup()

    def shown(self):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#parts li')).map("
            "r => r.querySelector('.part').textContent + ' ' + r.querySelector('.colour').textContent"
            " + ' ' + r.querySelector('.count').textContent)")

    def test_every_picture_loads_and_every_row_is_shown(self):
        images = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#parts img'))"
            ".map(i => [i.complete, i.naturalWidth, i.naturalHeight])")
        self.assertEqual(len(images), self.rows)
        for complete, width, height in images:
            self.assertTrue(complete)
            self.assertEqual((width, height), (192, 192))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#parts li")), self.rows)
        body = self.driver.find_element(By.TAG_NAME, "body").text
        self.assertIn(f"Total parts: {self.total}", body)
        self.assertIn("Test Box 3 & <more> long long", body)  # escaped in the file, shown as written
        self.assertIn("ghost.dat (1 reference)", body)
        self.assertEqual(self.driver.title, "Parts list: Browser Test <Model>")

    def test_the_model_and_its_sub_models(self):
        self.driver.get("file://" + self.html)
        # The model's picture, under the title, loaded and drawn on.
        width, height, drawn = self.driver.execute_script(
            "var i = document.querySelector('header .model img');"
            "var c = document.createElement('canvas'); c.width = i.naturalWidth; c.height = i.naturalHeight;"
            "var g = c.getContext('2d'); g.drawImage(i, 0, 0);"
            "var d = g.getImageData(0, 0, c.width, c.height).data, n = 0;"
            "for (var k = 3; k < d.length; k += 4) if (d[k] > 0) n++;"
            "return [i.naturalWidth, i.naturalHeight, n];")
        self.assertEqual(width, 1800)
        self.assertGreater(height, 100)
        self.assertGreater(drawn, 10000)
        entries = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('.sub-models article')).map(a => ["
            "a.querySelector('h3').textContent, a.querySelector('.uses').textContent,"
            "a.querySelector('img').naturalWidth, Array.from(a.querySelectorAll('.takes li')).map(l => l.textContent)])")
        self.assertEqual([e[:2] for e in entries], [["wing.ldr", "Used 3 times in the model"],
                                                     ["tip.ldr", "Used 3 times in the model"],
                                                     ["tail.ldr", "Used 1 time in the model"]])
        self.assertTrue(all(e[2] == 320 for e in entries))
        self.assertEqual(entries[0][3], ["1\u00d7 7000 Red", "1\u00d7 tip.ldr"])
        self.assertEqual(entries[2][3], ["1\u00d7 7000 Blue"])
        # A part's row in a sub-model shows the list's picture of it.
        takes = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('.takes img')).map(i => [i.complete, i.naturalWidth])")
        self.assertEqual(takes, [[True, 192]] * 3)

    def test_no_console_errors_and_nothing_fetched_from_outside(self):
        self.driver.get("file://" + self.html)
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        outside = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".filter(n => !n.startsWith('data:'))")
        self.assertEqual(outside, [])

    def test_sorting_changes_the_order(self):
        self.driver.get("file://" + self.html)
        by_colour = self.shown()
        # First by colour: all Blue rows (code 1) before all Red (4).
        colours = [row.split(" ")[1] for row in by_colour]
        self.assertEqual(colours, sorted(colours, key=lambda c: {"Blue": 1, "Red": 4, "Yellow": 14}.get(c, 47)))
        self.driver.find_element(By.CSS_SELECTOR, "button[data-key=count]").click()
        counts = [int(row.split(" ")[-1].rstrip("×")) for row in self.shown()]
        self.assertEqual(counts, sorted(counts))
        self.driver.find_element(By.CSS_SELECTOR, "button[data-key=part]").click()
        parts = [row.split(" ")[0] for row in self.shown()]
        self.assertEqual(parts, sorted(parts))
        self.assertNotEqual(self.shown(), by_colour)
        self.assertEqual(sorted(self.shown()), sorted(by_colour))
        pressed = self.driver.find_element(By.CSS_SELECTOR, "button[aria-pressed=true]")
        self.assertEqual(pressed.get_attribute("data-key"), "part")

    def test_printed_pages_hold_whole_rows(self):
        self.driver.get("file://" + self.html)
        pdf = base64.b64decode(self.driver.print_page())
        path = os.path.join(self.dir.name, "printed.pdf")
        with open(path, "wb") as f:
            f.write(pdf)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
        pages = int(next(line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")))
        self.assertGreater(pages, 1)  # so that a page break is tried
        # Every row's part number and the end of its description on the
        # same page.
        numbers, ends = [], []
        for page in range(1, pages + 1):
            text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-raw", path, "-"],
                                  capture_output=True, text=True, check=True).stdout
            for word in text.split():
                if word.isdigit() and 9000 <= int(word) < 9040:
                    numbers.append((page, int(word) - 9000))
                elif word.startswith("end") and word[3:].isdigit():
                    ends.append((page, int(word[3:])))
        self.assertEqual(len(numbers), self.rows - 2)  # but the wing plate's two
        self.assertEqual(sorted(numbers), sorted(ends))
        # Each sub-model's name and its uses on one page.
        for name in ["wing.ldr", "tip.ldr", "tail.ldr"]:
            pages_of = []
            for page in range(1, pages + 1):
                text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-raw", path, "-"],
                                      capture_output=True, text=True, check=True).stdout
                lines = text.splitlines()
                for k, line in enumerate(lines):
                    if line.strip() == name and k + 2 < len(lines):
                        pages_of.append((page, any(l.startswith("Used ") for l in lines[k:k + 4])))
            self.assertEqual(len(pages_of), 1, name)
            self.assertTrue(pages_of[0][1], name)
        # The printed pictures are there, in colour.
        images = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True, check=True).stdout
        self.assertGreaterEqual(len(images.splitlines()) - 2, self.rows)


if __name__ == "__main__":
    unittest.main()
