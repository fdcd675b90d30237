// SPDX-License-Identifier: GPL-3.0-or-later
// The teachers' mark sheet: Enter and the arrow keys move between cells as in a spreadsheet, a
// block copied from a spreadsheet (rows by lines, cells by tabs) fills the cells from the one it
// is pasted into, and a cell outside its subject's range is marked at once. The server checks
// every cell again when the sheet is saved.
(function () {
    "use strict";
    var form = document.getElementById("sheet");
    if (!form) return;
    var rows = [];
    form.querySelectorAll("table.sheet tbody tr").forEach(function (tr) {
        rows.push(Array.prototype.slice.call(tr.querySelectorAll("input[name^='m_']")));
    });
    function place(input) {
        for (var r = 0; r < rows.length; r++) {
            var c = rows[r].indexOf(input);
            if (c >= 0) return [r, c];
        }
        return null;
    }
    function focusAt(r, c) {
        if (r < 0 || r >= rows.length || c < 0 || c >= rows[r].length) return;
        rows[r][c].focus();
        rows[r][c].select();
    }
    function normalise(text) {
        return text.replace(/[\uff10-\uff19\uff0e]/g, function (ch) {
            return String.fromCharCode(ch.charCodeAt(0) - 0xfee0);
        }).replace(/[\s\u3000]/g, "");
    }
    function check(input) {
        var t = normalise(input.value);
        var ok = t === "" || t === "缺考" || t === "缺" || t === "缺席" || t === "免考";
        if (!ok && /^\d+(\.\d+)?$/.test(t)) {
            var v = parseFloat(t);
            ok = v >= parseFloat(input.dataset.lo) && v <= parseFloat(input.dataset.hi);
        }
        input.classList.toggle("bad", !ok);
    }
    form.addEventListener("keydown", function (e) {
        var p = place(e.target);
        if (!p) return;
        var moves = { Enter: [1, 0], ArrowDown: [1, 0], ArrowUp: [-1, 0] };
        if (e.key === "ArrowLeft" && e.target.selectionStart === 0) moves.ArrowLeft = [0, -1];
        if (e.key === "ArrowRight" && e.target.selectionEnd === e.target.value.length) moves.ArrowRight = [0, 1];
        var m = moves[e.key];
        if (!m) return;
        e.preventDefault();
        if (e.key === "Enter" && e.shiftKey) m = [-1, 0];
        focusAt(p[0] + m[0], p[1] + m[1]);
    });
    form.addEventListener("input", function (e) {
        if (place(e.target)) check(e.target);
    });
    form.addEventListener("paste", function (e) {
        var p = place(e.target);
        var text = (e.clipboardData || window.clipboardData).getData("text");
        if (!p || (text.indexOf("\t") < 0 && text.indexOf("\n") < 0)) return;
        e.preventDefault();
        var lines = text.replace(/\r\n?/g, "\n").replace(/\n$/, "").split("\n");
        for (var i = 0; i < lines.length && p[0] + i < rows.length; i++) {
            var cells = lines[i].split("\t");
            for (var j = 0; j < cells.length && p[1] + j < rows[p[0] + i].length; j++) {
                var input = rows[p[0] + i][p[1] + j];
                input.value = cells[j].trim();
                check(input);
            }
        }
    });
})();
