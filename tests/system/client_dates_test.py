#!/usr/bin/python3
"""The browser client's dates, numbers and units, and its graph of a large
answer, in a real browser: Debian's chromium driven by chromium-driver
through python3-selenium, the client's own modules imported into a blank
page and their functions asked case by case.

  client_dates_test.py

The site is in Europe/Madrid, a zone with summer time. The cases run with
the browser in Madrid (chromium reads TZ from its environment) and again
with the browser in UTC (its zone overridden), the box's zone given as
Madrid both times: a date is the site's whatever the browser's zone. Where
the box gives no zone the browser's own holds. Each change of summer time
has its day checked: 29 March 2026 has 23 hours, 25 October 2026 has 25.

The client reads a graph's points from the text of its answer, not from
a DOM node a value: on documents that hold the awkward cases (exponents,
negative values, the no-value mark, entities and white space, several
series and zones, an empty series, points the reader leaves to DOMParser,
broken documents) it must give exactly the points, and the rest of the
document, that DOMParser gives. Graphs of a month of one-minute records of
three variables (133,920 points) and of the largest answer the server
gives (about 4,000,000 cells) are drawn from documents in the server's
form; the times they take are printed as figures, not judged.

The table and graph pages over an empty span that a central server's answer says is
not copied yet are drawn with its server faked by the page's own fetch: it
says so from its first drawing and through a refresh.

The whole client, its own index.html, with its server faked the same way:
a device page whose drawing is held while the reader opens another
device's page is stopped once it is drawn (it asks for its device's values
no more) and the page shown is the other device's; a building's device
page, drawn anew as its building answers again after its previous drawing
saw it away, says a copy of its history of a few seconds that begins a
moment later.
A central server's events page says of each building whose history past
its copy could not be read why, in words that fit what the building did:
no answer, a refusal, a failure, or an answer without one of the events.
Its start page says beside a building that lists more devices than are
mirrored how many it lists, or, for a list read no further than the bound,
that it lists more than the bound.
"""
import functools
import http.server
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CLIENT = os.path.join(SOURCE, "demo/usr/share/telvaro")
FAILS = []
SITE_ZONE = "Europe/Madrid"


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        FAILS.append(what)
    return condition


class Files(http.server.SimpleHTTPRequestHandler):
    """The client's files under /html5/, and a blank page at /."""

    def do_GET(self):
        if self.path == "/":
            body = b"<!DOCTYPE html><html><head><meta charset='utf-8'></head><body><main></main></body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def guess_type(self, path):
        return "text/javascript" if path.endswith(".js") else super().guess_type(path)

    def log_message(self, *args):
        pass


# Each case: an expression over `lang` and `logger` (the client's modules),
# and the value it must give. "S(x)" is the server's stamp of an instant.
# The site is Madrid: UTC+1 in winter, UTC+2 in summer, the changes at
# 01:00 UTC on the last Sundays of March and October.
SITE_CASES = [
    # A stamp names a UTC instant, written back the same.
    ("S(lang.parseStamp('28122026230000'))", "28122026230000"),
    ("lang.parseStamp('28122026230000').getTime()", 1798498800000),
    ("lang.parseStamp('31022026000000')", None),
    ("lang.parseStamp('2812202623')", None),
    # Drawn on the site's clock: 23:00 UTC on 28 December is midnight of the 29th.
    ("lang.formatDate('28122026230000')", "12/29/2026, 12:00:00 AM"),
    ("lang.formatDate('28122026230000', 'dd/MM/yyyy')", "12/29/2026"),
    ("lang.formatDate('15072026103000', 'HH:mm')", "12:30 PM"),
    # The server's patterns: their own words and separators kept, each day
    # or time of them in the user's form, the week of the year (ISO, on the
    # site's day: Monday 28 December 2026 begins week 53) as a number.
    ("lang.formatDate('27122026230000', ' w, d MMMM yyyy - ')", " 53, December 28, 2026 - "),
    ("lang.formatDate('04012026000000', 'w')", "1"),
    ("lang.formatDate('31122025230000', ' yyyy')", " 2026"),
    ("lang.formatDate('30092026220000', ' MMMM - ')", " October - "),
    ("lang.formatDate('27122026230000', 'EEEE, d MMMM yyyy')", "Monday, December 28, 2026"),
    ("lang.formatDate('28122026130000', 'EEEE dd HH:mm:ss')", "28 Monday 02:00:00 PM"),
    ("lang.formatDate('28122026130000', 'HH:mm:ss.SSS')", "02:00:00.000 PM"),
    ("lang.formatDate('28122026130000', \"'at' HH:mm 'o''clock'\")", "at 02:00 PM o'clock"),
    ("lang.textOf(new DOMParser().parseFromString('<text><textStr>Week</textStr><textDate><date>27122026230000</date>"
     "<pattern> w, d MMMM yyyy - </pattern></textDate><textDate><date>02012027230000</date><pattern>d MMMM yyyy</pattern>"
     "</textDate></text>', 'application/xml').documentElement)", "Week 53, December 28, 2026 - January 3, 2027"),
    ("[lang.siteClock(lang.parseStamp('28032026233000').getTime())].map(c => [c.year, c.month, c.day, c.hour, c.minute, c.weekday])[0]",
     [2026, 3, 29, 0, 30, 0]),
    # A day from the site's midnight to the next.
    ("S(lang.siteMidnight(2026, 12, 28))", "27122026230000"),
    ("S(lang.siteMidnight(2026, 7, 15))", "14072026220000"),
    ("S(lang.siteMidnight(2026, 12, 31, 1))", "31122026230000"),
    # The day summer time starts: 23 hours; its skipped 02:30 is read as 03:30.
    ("[S(lang.siteMidnight(2026, 3, 29)), S(lang.siteMidnight(2026, 3, 30))]", ["28032026230000", "29032026220000"]),
    ("(lang.siteMidnight(2026, 3, 30) - lang.siteMidnight(2026, 3, 29)) / 3600e3", 23),
    ("S(lang.siteInstant(2026, 3, 29, 2, 30))", "29032026013000"),
    ("S(lang.siteInstant(2026, 3, 29, 3, 0))", "29032026010000"),
    # The day it ends: 25 hours; its repeated 02:30 is the first one.
    ("[S(lang.siteMidnight(2026, 10, 25)), S(lang.siteMidnight(2026, 10, 26))]", ["24102026220000", "25102026230000"]),
    ("(lang.siteMidnight(2026, 10, 26) - lang.siteMidnight(2026, 10, 25)) / 3600e3", 25),
    ("S(lang.siteInstant(2026, 10, 25, 2, 30))", "25102026003000"),
    ("S(lang.siteInstant(2026, 10, 25, 3, 0))", "25102026020000"),
    # The periods the client asks, written in UTC.
    ("P(logger.periodHolding({ year: 2026, month: 3, day: 29 }, 'DAY'))", ["28032026230000", "29032026220000"]),
    ("P(logger.periodHolding({ year: 2026, month: 10, day: 25 }, 'DAY'))", ["24102026220000", "25102026230000"]),
    ("P(logger.periodHolding({ year: 2026, month: 3, day: 29 }, 'WEEK'))", ["22032026230000", "29032026220000"]),
    ("P(logger.periodHolding({ year: 2026, month: 3, day: 25 }, 'WEEK', { begin: new Date(lang.siteMidnight(2026, 3, 22)) }))",
     ["21032026230000", "28032026230000"]),
    ("P(logger.periodHolding({ year: 2026, month: 10, day: 31 }, 'MONTH'))", ["30092026220000", "31102026230000"]),
    ("P(logger.periodHolding({ year: 2026, month: 11, day: 15 }, '3MONTH'))", ["30092026220000", "31122026230000"]),
    ("P(logger.periodHolding({ year: 2026, month: 12, day: 28 }, 'YEAR'))", ["31122025230000", "31122026230000"]),
    # The period in words: the site's day.
    ("logger.periodWords(W('28032026230000', '29032026220000'))", "Sunday, March 29, 2026"),
    ("logger.periodWords(W('24102026220000', '25102026230000'))", "Sunday, October 25, 2026"),
    ("logger.periodWords(W('27122026230000', '28122026230000'))", "Monday, December 28, 2026"),
    # The time axis of the 25-hour day: ticks on the site's whole hours,
    # midnight to midnight, labelled with the site's time.
    ("AXIS('24102026220000', '25102026230000')",
     [["24102026220000", "12:00 AM"], ["25102026050000", "06:00 AM"], ["25102026110000", "12:00 PM"],
      ["25102026170000", "06:00 PM"], ["25102026230000", "12:00 AM"]]),
    ("AXIS('28032026230000', '29032026220000').map(t => t[1])",
     ["12:00 AM", "06:00 AM", "12:00 PM", "06:00 PM", "12:00 AM"]),
    # A week's axis: every other of the site's midnights.
    ("AXIS('21122026230000', '28122026230000').map(t => t[0])",
     ["21122026230000", "23122026230000", "25122026230000", "27122026230000"]),
]

# Cases that do not depend on a zone: numbers and units.
NUMBER_CASES = [
    # A single-precision reading holds about 7 digits.
    ("lang.formatNumber(4418.274902, 6)", "4,418.275"),
    ("lang.formatNumber(230.123456, 6)", "230.1235"),
    ("lang.formatNumber(0.000123456789, 9)", "0.000123457"),
    # A figure of more digits than a reading holds is written with its
    # power of ten, its first 7 digits kept.
    ("lang.formatNumber(12345678, 0)", "1.234568E7"),
    ("lang.formatNumber(9999999, 0)", "9,999,999"),
    ("lang.formatNumber(0, 2)", "0.00"),
    ("lang.formatNumber(NaN, 2)", "-"),
    # Negative decimals: at most that many, trailing zeros dropped (a
    # relay's thresholds in its tooltips and ticks).
    ("[1.8, 3, 0.125, 0.0004, 1800].map(x => lang.formatNumber(x, -3))", ["1.8", "3", "0.125", "0", "1,800"]),
    # Power and energy in k and M from 1,000 upward.
    ("lang.formatQuantity(4418.274902, 6, 'W')", "4.418\u00a0kW"),
    ("lang.formatQuantity(999, 0, 'W')", "999\u00a0W"),
    ("lang.formatQuantity(1000, 0, 'W')", "1.000\u00a0kW"),
    ("lang.formatQuantity(3000748, 3, 'Wh')", "3.001\u00a0MWh"),
    ("lang.formatQuantity(1500, 1, 'kvarC')", "1.500\u00a0MvarC"),
    ("lang.formatQuantity(5, 1, 'mA')", "5.0\u00a0mA"),
    ("lang.formatQuantity(231.5, 1, 'V')", "231.5\u00a0V"),
    # A label's unit is the value's, whatever its prefix: left out.
    ("lang.withoutUnit('Current (A)', ['mA'])", "Current"),
    ("lang.withoutUnit('Active power (kW)', ['W'])", "Active power"),
    ("lang.withoutUnit('Reactive power (kvarC)', ['varC'])", "Reactive power"),
    ("lang.withoutUnit('Active energy (Wh)', ['kWh'])", "Active energy"),
    ("lang.withoutUnit('Voltage (V)', ['A'])", "Voltage (V)"),
    ("lang.withoutUnit('(V)', ['V'])", "(V)"),
    ("lang.withoutUnit('Steps (1 to 14)', ['V'])", "Steps (1 to 14)"),
    # A table's energy column names its unit whatever its rows hold: rows
    # of one prefix, and rows where one holds nothing (a meter that stood
    # still an hour) or a few Wh beside kWh or MWh, each written in the
    # prefix of the largest (to three decimals); the total in its own.
    ("TABLE(4400, 4400)", ["Active energy (kWh)", "4.400", "4.400", "8.800\u00a0kWh"]),
    ("TABLE(0, 4400, 350)", ["Active energy (kWh)", "0.000", "4.400", "0.350", "4.750\u00a0kWh"]),
    ("TABLE(350, 1200000)", ["Active energy (MWh)", "0.000", "1.200", "1.200\u00a0MWh"]),
    ("TABLE(350, 20)", ["Active energy (Wh)", "350", "20", "370\u00a0Wh"]),
]

# With no zone from the box, the browser's own holds.
BROWSER_CASES = {
    "Europe/Madrid": [("S(lang.siteMidnight(2026, 12, 28))", "27122026230000"),
                      ("lang.formatDate('28122026230000', 'dd/MM/yyyy')", "12/29/2026")],
    "UTC": [("S(lang.siteMidnight(2026, 12, 28))", "28122026000000"),
            ("lang.formatDate('28122026230000', 'dd/MM/yyyy')", "12/28/2026")],
}

EVALUATE = r"""
const [zone, cases] = [arguments[0], arguments[1]];
const done = arguments[arguments.length - 1];
Promise.all([import('/html5/js/lang.js'), import('/html5/js/logger.js')]).then(([lang, logger]) => {
    lang.setSiteZone(zone);
    const S = (x) => lang.stampOf(new Date(x));
    const P = (p) => [S(p.begin), S(p.end)];
    const W = (a, b) => ({ begin: lang.parseStamp(a), end: lang.parseStamp(b) });
    const AXIS = (a, b) => {
        const xml = `<graph><graphInfo><hasTitle>T</hasTitle></graphInfo><zone><axis>
            <xInfo><min>${a}</min><max>${b}</max></xInfo><yInfo><title><text><textStr>V</textStr></text></title></yInfo>
            <subset><id>Meter.VL1</id><yDecimals>1</yDecimals><value><x>${a}</x><y>230</y></value>
            <value><x>${b}</x><y>231</y></value></subset></axis></zone></graph>`;
        const root = new DOMParser().parseFromString(xml, 'application/xml').documentElement;
        const box = logger.drawGraph(root, 1200);
        return [...box.querySelectorAll('text.xlabel')].map((t) => [S(Number(t.dataset.time)), t.textContent]);
    };
    // A table of one energy column in the server's form (its total in the
    // header's brackets, beside its unit) with rows of the values given:
    // the header and the cells drawn, then the total.
    const TABLE = (...values) => {
        const v = (x) => `<textValue><value>${x}</value><decimals>0</decimals></textValue>`;
        const rows = values.map((x, i) => `<row><id>0${i + 1}122026000000</id><column><id>DATE</id><text><textDate>
            <date>0${i + 1}122026000000</date></textDate></text></column><column><id>M.EA</id><text>${v(x)}</text></column></row>`);
        const xml = `<table><tableInfo><header><id>DATE</id><text><textStr>Date</textStr></text></header><header><id>M.EA</id>
            <text><textStr>Active energy</textStr><textStr> (</textStr>${v(values.reduce((a, b) => a + b, 0))}<textStr> </textStr>
            <textStr>Wh</textStr><textStr>)</textStr></text></header></tableInfo>${rows.join('')}</table>`;
        const box = logger.drawTable(new DOMParser().parseFromString(xml, 'application/xml').documentElement);
        const q = (s) => [...box.querySelectorAll(s)].map((e) => e.textContent);
        return [q('thead th[data-column="M.EA"]')[0], ...q('tbody td[data-column="M.EA"]'), q('tfoot td[data-column="M.EA"]')[0]];
    };
    const out = [];
    for (const [expression, expected] of cases) {
        let got;
        try {
            got = new Function('lang', 'logger', 'S', 'P', 'W', 'AXIS', 'TABLE', 'return ' + expression)(lang, logger, S, P, W, AXIS, TABLE);
            if (got instanceof Date) got = got.getTime();
            if (got === undefined) got = null;
        } catch (e) {
            got = 'throws ' + String(e);
        }
        out.push([expression, got, expected]);
    }
    done({ browserZone: Intl.DateTimeFormat().resolvedOptions().timeZone, out });
}).catch((e) => done({ error: String(e) }));
"""

# Documents the client's reader must read as DOMParser does. Each: a name,
# and the text of a graph document; DOC() wraps zones in the server's frame.
def DOC(*zones):
    return ("<graph><graphInfo><hasTitle>T</hasTitle><hasTooltip>T</hasTooltip></graphInfo>" + "".join(
        "<zone><axis><xInfo><min>01122026000000</min><max>02122026000000</max></xInfo>"
        "<yInfo><title><text><textStr>V</textStr></text></title></yInfo>%s</axis></zone>" % z for z in zones) + "</graph>")


def SUBSET(name, values, legend=""):
    return "<subset><id>%s</id>%s<yDecimals>2</yDecimals><period>60</period>%s</subset>" % (name, legend, values)


def V(x, y, more=""):
    return "<value><x>%s</x><y>%s</y>%s</value>" % (x, y, more)


AWKWARD = [
    # Numbers as a device or the server may write them, and the no-value mark.
    SUBSET("Meter.VL1", "".join(V("01122026%06d" % (100 * i), y) for i, y in enumerate([
        "230.822000", "-230.822000", "-0.000000", "0", "1.5e3", "-2E-4", "+7", ".5", "5.", "1e400", "-1e400",
        "nan", "-nan", "inf", "-", " - ", "", "0x10", "1,5", "12abc", "4294967295.000000", "1e-320"]))),
    # Entities and white space in the texts and between the elements.
    SUBSET("Meter.VL2", V("&#48;1122026000000", "&#50;30.5") + V(" 01122026000100 ", "\n\t231.25 ") +
           "\n  <value>\n  <x>01122026000200</x>\r\n  <y>232</y>\n</value>\n" + V("01122026000300", "1&amp;2") +
           V("0112202600&#x30;400", "&#x2D;5") + V("01122026000500", "&#45;") + V("01122026000600", "2&#46;5&#x65;1"),
           legend="<legend><text><textValue><value>12</value><decimals>0</decimals></textValue></text></legend>"),
    # Dates: impossible ones, milliseconds, the years the server's reader
    # takes as 19xx, a leap day; children in another order, repeated, missing.
    SUBSET("Meter.VL3", V("31022026000000", "1") + V("01132026000000", "2") + V("01122026240000", "3") +
           V("01122026006000", "4") + V("01122026000060", "5") + V("01122026000000123", "6") + V("0112202600", "7") +
           V("01010050000000", "8") + V("29022028235959", "9") + V("29022027000000", "10") + V("x", "11") +
           "<value><y>12</y><x>02122026000000</x></value><value><x>02122026000100</x><x>31022026000000</x><y>13</y>"
           "<y>-</y></value><value><x>02122026000200</x></value><value><y>14</y></value><value></value>" +
           V("02122026000300", "15", "<flags>3</flags><length>2.500000</length>")),
    # Out of time order and records of the same time: the order kept.
    SUBSET("Meter.PI", V("01122026120000", "3") + V("01122026060000", "1") + V("01122026120000", "4") +
           V("01122026060000", "2") + V("01122026000000", "0")),
    # Points the reader leaves to DOMParser among its own, in their order:
    # an attribute, a text not in ASCII, an element in a text, an empty
    # element, a space in a tag (LEFT_TO_DOM of them); the first one and a
    # point after it are records of the same time.
    SUBSET("Meter.EA", "<value kind='a'><x>01122026000200</x><y>2</y></value>" + V("01122026000000", "1") +
           V("01122026000200", "3") + V("01122026000300", "\u0663") + "<value><x>01122026000400</x><y><b>5</b></y></value>" +
           "<value><x/><y>6</y></value>" + V("01122026000600", "&#x1F600;") + V("01122026000700", "8") +
           V("01122026000900", "10", "<flags >1</flags >")),
    # An empty series and one of no values only.
    SUBSET("Meter.IL1", ""),
    SUBSET("Meter.IL2", V("01122026000000", "-") + V("01122026000100", "-")),
]

LEFT_TO_DOM = 5

READER_DOCUMENTS = [
    ("the awkward cases in two zones", DOC("".join(AWKWARD[:3]), "".join(AWKWARD[3:]))),
    ("the server's declaration before it", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' + DOC(AWKWARD[0])),
    ("a comment in it", DOC(AWKWARD[1] + "<!-- a comment -->" + AWKWARD[0])),
    ("a section of character data", DOC(SUBSET("A", V("01122026000000", "<![CDATA[1.5]]>")))),
    ("a processing instruction of its own", DOC(SUBSET("A", V("01122026000000", "1") + "<?points 0?>"))),
    ("plain points outside a subset", DOC(AWKWARD[0]).replace("<yInfo>", "<yInfo>" + V("01122026000000", "1"))),
    ("a namespace on the root", DOC(AWKWARD[0]).replace("<graph>", "<graph xmlns='urn:x'>")),
    ("points outside the root", DOC(AWKWARD[0]) + V("01122026000000", "1")),
    ("a point with an undefined entity", DOC(SUBSET("A", V("01122026000000", "1&nbsp;")))),
    ("a point left open", DOC(SUBSET("A", V("01122026000000", "1") + "<value><x>01122026000100</x><y>2</y>"))),
    ("a point's child left open", DOC(SUBSET("A", "<value><x>01122026000000</x><y>2</value>"))),
    ("a bad character in a point", DOC(SUBSET("A", V("01122026000000", "1\x01")))),
    ("a reference to no character", DOC(SUBSET("A", V("01122026000000", "1&#0;")))),
    ("no graph but points", V("01122026000000", "1")),
]

# Each document read by DOMParser and by the client's reader: whether each
# is refused, each subset's points (times and values, -0 told from 0), the
# rest of the document as DOMParser serialises it, and how many points the
# reader took from DOM nodes.
READER = r"""
const [zone, documents] = [arguments[0], arguments[1]];
const done = arguments[arguments.length - 1];
Promise.all([import('/html5/js/lang.js'), import('/html5/js/logger.js')]).then(([lang, logger]) => {
    lang.setSiteZone(zone);
    const childText = (e, name) => { const c = [...e.children].find((k) => k.tagName === name); return c ? c.textContent : ''; };
    // DOMParser's points of a subset: a date and a number each, in time order.
    const nodePoints = (subset) => {
        const out = [];
        for (const v of subset.children) {
            if (v.tagName !== 'value') continue;
            const x = lang.parseStamp(childText(v, 'x'));
            const y = lang.readNumber(childText(v, 'y'));
            if (x && Number.isFinite(y)) out.push([x.getTime(), y]);
        }
        return out.sort((a, b) => a[0] - b[0]);
    };
    // The document without its points: what the rest of the client reads.
    const rest = (root) => {
        const copy = root.cloneNode(true);
        for (const subset of copy.getElementsByTagName('subset'))
            for (const n of [...subset.childNodes])
                if (n.nodeType === 7 || n.tagName === 'value' || (n.nodeType === 3 && !n.textContent.trim())) n.remove();
        return new XMLSerializer().serializeToString(copy);
    };
    const out = [];
    for (const [name, text] of documents) {
        const r = { name };
        let dom = null;
        let read = null;
        const doc = new DOMParser().parseFromString(text, 'application/xml');
        if (!doc.getElementsByTagName('parsererror').length) dom = doc.documentElement;
        try { read = logger.readGraph(text, 'test'); } catch (e) { r.refused = e.status === -1 ? 'refused' : String(e); }
        r.domRefuses = dom === null;
        if (dom && read) {
            const a = [...dom.getElementsByTagName('subset')];
            const b = [...read.getElementsByTagName('subset')];
            r.subsets = [a.length, b.length];
            r.points = 0;
            r.fromNodes = b.reduce((sum, s) => sum + [...s.children].filter((v) => v.tagName === 'value').length, 0);
            a.forEach((s, i) => {
                const want = nodePoints(s);
                const got = b[i] ? logger.pointsOf(b[i]) : { t: [], y: [] };
                r.points += want.length;
                if (got.t.length !== want.length || got.y.length !== want.length)
                    r.differs = r.differs || `subset ${i}: ${got.t.length} points, not ${want.length}`;
                want.forEach(([t, y], k) => {
                    if (!Object.is(got.t[k], t) || !Object.is(got.y[k], y))
                        r.differs = r.differs || `subset ${i} point ${k}: ${got.t[k]} ${Object.is(got.y[k], -0) ? '-0' : got.y[k]}, not ${t} ${Object.is(y, -0) ? '-0' : y}`;
                });
            });
            r.sameRest = rest(dom) === rest(read);
        }
        out.push(r);
    }
    done(out);
}).catch((e) => done([{ error: String(e) }]));
"""

# Three variables of records at the period, from the site's midnight of 1
# December 2026 for the days (of 24 hours) given, in the document form the server answers
# (its %f numbers), read by the client's reader and drawn: the times they
# take, the points drawn and whether the value axis holds every point. For
# the smaller one, DOMParser's time for the same text and whether its
# points are the reader's.
LARGE_GRAPH = r"""
const [zone, days, period, compare] = arguments;
const done = arguments[arguments.length - 1];
Promise.all([import('/html5/js/lang.js'), import('/html5/js/logger.js')]).then(([lang, logger]) => {
    lang.setSiteZone(zone);
    const begin = lang.siteMidnight(2026, 12, 1);
    const end = begin + days * 86400e3;
    const step = period * 1000;
    const parts = [`<graph><graphInfo><hasTitle>T</hasTitle><hasTooltip>T</hasTooltip><hasZoom>T</hasZoom></graphInfo>`,
        `<zone><axis><xInfo><min>${lang.stampOf(new Date(begin))}</min><max>${lang.stampOf(new Date(end))}</max></xInfo>`,
        `<yInfo><title><text><textStr>V</textStr></text></title></yInfo>`];
    let count = 0;
    let low = Infinity;
    let high = -Infinity;
    for (const [k, name] of ['VL1', 'VL2', 'VL3'].entries()) {
        parts.push(`<subset><id>Meter.${name}</id><yDecimals>1</yDecimals><period>${period}</period>`);
        let chunk = [];
        for (let t = begin; t < end; t += step) {
            // A daily wave and one spike a series, which the line must keep.
            let y = 230 + 5 * Math.sin((t / 86400e3) * 2 * Math.PI + k);
            if ((t - begin) / step === 20000 + 777 * k) y = 260 + k;
            y = Number(y.toFixed(6));
            low = Math.min(low, y);
            high = Math.max(high, y);
            chunk.push(`<value><x>${lang.stampOf(new Date(t))}</x><y>${y.toFixed(6)}</y></value>`);
            if (chunk.length === 10000) { parts.push(chunk.join('')); chunk = []; }
            count++;
        }
        parts.push(chunk.join(''), '</subset>');
    }
    parts.push('</axis></zone></graph>');
    const text = parts.join('');
    parts.length = 0;
    const result = { count, megabytes: text.length / 1e6, low, high };
    if (compare) {
        const started = performance.now();
        const dom = new DOMParser().parseFromString(text, 'application/xml').documentElement;
        result.domMs = performance.now() - started;
        result.domPoints = [...dom.getElementsByTagName('value')].length;
    }
    const started = performance.now();
    let root;
    let box;
    try {
        root = logger.readGraph(text, 'test');
        result.parseMs = performance.now() - started;
        box = logger.drawGraph(root, 1200);
    } catch (e) {
        done({ ...result, error: String(e) });
        return;
    }
    const parsed = started + result.parseMs;
    document.querySelector('main').replaceChildren(box);
    // Once the browser has laid the picture out.
    requestAnimationFrame(() => setTimeout(() => {
        result.drawMs = performance.now() - parsed;
        // The reader's points are those of the document, each as written.
        const subsets = [...root.getElementsByTagName('subset')];
        let same = 0;
        let seen = 0;
        subsets.forEach((s, k) => {
            const p = logger.pointsOf(s);
            for (let i = 0; i < p.t.length; i++, seen++) {
                const t = begin + i * step;
                let y = 230 + 5 * Math.sin((t / 86400e3) * 2 * Math.PI + k);
                if (i === 20000 + 777 * k) y = 260 + k;
                if (p.t[i] === t && p.y[i] === Number(y.toFixed(6))) same++;
            }
        });
        result.seen = seen;
        result.same = same;
        const ys = [...box.querySelectorAll('text.ylabel')].map((t) => Number(t.textContent.replace(/,/g, '')));
        const frame = box.querySelector('rect.frame');
        const top = Number(frame.getAttribute('y'));
        const bottom = top + Number(frame.getAttribute('height'));
        const marks = [...box.querySelectorAll('.point')];
        let highest = Infinity;
        for (const p of marks) highest = Math.min(highest, Number(p.getAttribute('cy')));
        done({ ...result, marks: marks.length, axis: [Math.min(...ys), Math.max(...ys)],
               spikeDrawn: highest >= top - 0.5 && highest <= top + 0.35 * (bottom - top) });
    }, 0));
}).catch((e) => done({ error: String(e) }));
"""


# An hourly table of a building's device, empty, whose answer says its span
# is not copied yet (as a central server answers one its copy has not
# reached), while the device's state tells no copy and its building
# answers: the page says the records are not copied yet from its first
# drawing on and through its refreshes, never that the period holds none.
# The server is the page's own fetch, answering the table, the texts (each
# text its id) and the device's state; every text the "no records" cell
# shows once drawn is kept.
NOT_COPIED_TABLE = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><table><type>TSTD</type><info>ALL</info>'
    '<notCopied>T</notCopied><title><text><textDate><date>01012020000000</date><pattern>EEEE, d MMMM yyyy'
    '</pattern></textDate></text></title><tableInfo><realTime>F</realTime><visibleHeader>T</visibleHeader>'
    '<header><id>DATE</id><size>50</size><text><textId>IDS_00922</textId></text><locked>T</locked>'
    '<order>T</order></header><header><id>SiteA.Meter.EA</id><size>50</size><text><textStr>Active energy'
    '</textStr></text><locked>F</locked><order>T</order></header></tableInfo></table>')

# The same of a graph: an empty series over a span its answer says is not
# copied yet.
NOT_COPIED_GRAPH = DOC(SUBSET("SiteA.Meter.EA", "")).replace("<graph>", "<graph><type>GSTD</type><notCopied>T</notCopied>", 1)

# The elements of the client's own page that its shell takes, for a page
# module drawn into a blank page.
SHELL_ELEMENTS = r"""
function shellElements() {
    document.querySelector('main').id = 'main';
    for (const [tag, id] of [['span', 'event-count'], ['div', 'crumbs'], ['section', 'signin'], ['p', 'signin-words'],
                             ['button', 'signin-again']]) {
        const e = document.createElement(tag);
        e.id = id;
        document.body.prepend(e);
    }
}
"""

TABLE_WORDS = SHELL_ELEMENTS + r"""
const [kind, table, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
(async () => {
    shellElements();
    const reply = (body, type) => new Response(body, { status: 200, headers: { 'Content-Type': type } });
    window.fetch = async (url) => {
        const u = String(url);
        if (u.includes('/logger/' + kind + '.xml')) return reply(table, 'text/xml');
        if (u.includes('/system/languageStrings.xml')) {
            const ids = [...u.matchAll(/id=(IDS_\d+)/g)].map((m) => m[1]);
            return reply('<strings>' + ids.map((id) => `<string><id>${id}</id><text>${id}</text></string>`).join('') +
                '</strings>', 'text/xml');
        }
        if (u.includes('/html5Api/deviceState.json')) return reply('{"deviceState": {"variable": []}}', 'application/json');
        if (u.includes('/html5Api/values.json'))
            return reply('{"values": {"variable": [{"id": "SiteA.STATUS", "value": "1"}]}}', 'application/json');
        if (u.includes('/html5Api/devicesInfo.json')) return reply('{"devices": {}}', 'application/json');
        return new Response('', { status: 404 });
    };
    const shown = [];
    const watch = new MutationObserver(() => {
        const cell = document.querySelector('#no-records, .no-records');
        if (cell && shown[shown.length - 1] !== cell.textContent) shown.push(cell.textContent);
    });
    watch.observe(document.body, { subtree: true, childList: true, characterData: true });
    const records = await import('/html5/js/pages/records.js');
    const page = await records.loggerPage(kind, new URLSearchParams(
        'var=SiteA.Meter.EA&groupBy=DAY&period=3600&begin=01012020000000&end=02012020000000'));
    // Its first refresh, 5 s on while its records are awaited.
    const began = Date.now();
    while (!document.querySelector('[data-refreshed]') && Date.now() - began < 60000)
        await new Promise((r) => setTimeout(r, 100));
    const refreshed = document.querySelector('[data-refreshed]') !== null;
    await new Promise((r) => setTimeout(r, 0));
    page.stop();
    watch.disconnect();
    done({ shown, refreshed });
})().catch((e) => done({ error: String(e && e.stack || e) }));
"""


# The period a table or graph page asks its server for, by what its
# address holds: a begin and an end typed without a grouping are asked as
# the user's period (the server groups a period it is given no grouping of
# in its default week: the page then showed the week's title above the
# day's, its day input on the week's first day and its rows by weekday); a
# grouping the address names is kept, and an address without a period asks
# the server's own. The server is the page's own fetch, which keeps the
# logger's requests and answers an empty table.
TYPED_PERIOD = SHELL_ELEMENTS + r"""
const [cases, done] = [arguments[0], arguments[arguments.length - 1]];
(async () => {
    shellElements();
    const asked = [];
    const reply = (body, type) => new Response(body, { status: 200, headers: { 'Content-Type': type } });
    window.fetch = async (url) => {
        const u = String(url);
        if (u.includes('/logger/')) {
            asked.push(u);
            return reply('<table><type>TSTD</type><info>ALL</info><tableInfo><header><id>DATE</id><size>50</size>' +
                '<text><textStr>Date</textStr></text></header></tableInfo></table>', 'text/xml');
        }
        if (u.includes('/system/languageStrings.xml')) return reply('<strings></strings>', 'text/xml');
        if (u.includes('/html5Api/devicesInfo.json')) return reply('{"devices": {}}', 'application/json');
        if (u.includes('/html5Api/values.json')) return reply('{"values": {"variable": []}}', 'application/json');
        if (u.includes('/html5Api/deviceState.json')) return reply('{"deviceState": {"variable": []}}', 'application/json');
        return new Response('', { status: 404 });
    };
    const records = await import('/html5/js/pages/records.js');
    const out = [];
    for (const [kind, address] of cases) {
        asked.length = 0;
        const page = await records.loggerPage(kind, new URLSearchParams(address));
        page.stop();
        const first = asked.length ? new URL(asked[0], location.href) : null;
        out.push([kind, address, first ? first.pathname : '', first ? first.searchParams.get('groupBy') : null]);
    }
    done({ out });
})().catch((e) => done({ error: String(e && e.stack || e) }));
"""

TYPED_PERIOD_CASES = [
    # kind, the page's address, the grouping asked of the server (None: none)
    ("table", "var=Meter.EA&begin=03012027000000&end=04012027000000", "USER"),
    ("graph", "var=Meter.EA&begin=03012027000000&end=10012027000000", "USER"),
    ("table", "var=Meter.EA&begin=03012027000000&end=04012027000000&groupBy=DAY", "DAY"),
    ("graph", "var=Meter.EA&begin=01122026000000&end=01012027000000&groupBy=MONTH", "MONTH"),
    ("table", "var=Meter.EA", None),
    # An end before its begin is no typed period: the server's own is asked.
    ("table", "var=Meter.EA&begin=04012027000000&end=03012027000000", None),
]


def typed_period(browser, page):
    browser.get(page)
    result = browser.execute_async_script(TYPED_PERIOD, [[k, a] for k, a, _ in TYPED_PERIOD_CASES])
    if not check("error" not in result, "the pages of typed periods are drawn (%s)" % result.get("error")):
        return
    for (kind, address, expected), (_, _, path, grouping) in zip(TYPED_PERIOD_CASES, result["out"]):
        check(path.endswith("/logger/%s.xml" % kind) and grouping == expected,
              "the %s page of %s asks its server %s grouping (asked %s with %r)" % (
                  kind, address, "no" if expected is None else "the %s" % expected, path, grouping))


# What every faked server below answers alike: the server's status, and
# each text of the language tables as its own id.
FAKE_SHARED = r"""
const reply = (body, type) => new Response(body, { status: 200, headers: { 'Content-Type': type } });
const json = (o) => reply(JSON.stringify(o), 'application/json');
const sharedAnswer = (u) => {
    if (u.pathname.endsWith('/html5Api/status.json')) return json({ status: 'S1', eActived: 0, eNotified: 0 });
    if (u.pathname.endsWith('/system/languageStrings.xml')) {
        const ids = [...u.search.matchAll(/id=(IDS_\d+)/g)].map((m) => m[1]);
        return reply('<strings>' + ids.map((i) => `<string><id>${i}</id><text>${i}</text></string>`).join('') +
            '</strings>', 'text/xml');
    }
    return null;
};
"""

# The client's server, faked by its own fetch before any of its modules
# runs: every request is logged in window.routeLog; the first device
# information of device X waits until window.releaseX() is called, and
# with window.holdY set the first values of device Y until
# window.releaseY() is.
ROUTE_SERVER = FAKE_SHARED + r"""
window.routeLog = [];
let release = null;
const held = new Promise((r) => { release = r; });
window.releaseX = () => release();
let releaseValues = null;
const heldValues = new Promise((r) => { releaseValues = r; });
window.releaseY = () => releaseValues();
let heldOnce = false;
let heldValuesOnce = false;
window.fetch = async (url) => {
    const u = new URL(String(url), location.href);
    window.routeLog.push(u.pathname + u.search);
    const id = u.searchParams.get('id');
    const shared = sharedAnswer(u);
    if (shared) return shared;
    if (u.pathname.endsWith('/html5Api/devicesInfo.json')) {
        if (id === 'X' && !heldOnce) {
            heldOnce = true;
            await held;
        }
        return json({ devices: { device: [{ id, name: 'Meter ' + id, views: { view: [{ id: 'TEXT' }] } }] } });
    }
    if (u.pathname.endsWith('/html5Api/varInfo.json')) return json({ varInfo: [] });
    if (u.pathname.endsWith('/devices/varsViewer.xml')) return reply('<view></view>', 'text/xml');
    if (u.pathname.endsWith('/html5Api/values.json')) {
        if (id === 'Y' && window.holdY && !heldValuesOnce) {
            heldValuesOnce = true;
            await heldValues;
        }
        return json({ values: { variable: [] } });
    }
    if (u.pathname.endsWith('/html5Api/deviceState.json')) return json({ deviceState: { variable: [] } });
    return new Response('', { status: 404 });
};
"""


def wait_for(browser, expression, what, ceiling=120):
    """Waits until the expression is true in the page; a ceiling only a
    page that never gets there reaches."""
    began = time.time()
    while time.time() - began < ceiling:
        if browser.execute_script("return " + expression):
            return True
        time.sleep(0.05)
    return check(False, "%s (not within %d s)" % (what, ceiling))


def route_race(browser, page):
    """A device page whose drawing is held while the reader opens another:
    once drawn it is stopped, and the other's page is the one shown, whether
    the other was drawn first or drawn over while its first values were
    still coming."""
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": ROUTE_SERVER})
    try:
        route_race_on(browser, page)
        # A new document, its holds anew.
        browser.get(page)
        route_race_drawn_over(browser, page)
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


def route_race_on(browser, page):
    shown = "(document.querySelector('main .devhead h2') || {}).textContent"
    values_of = "window.routeLog.filter((u) => u.endsWith('/html5Api/values.json?id=%s')).length"
    browser.get(page + "html5/index.html#/device/X")
    if not wait_for(browser, "window.routeLog.some((u) => u.endsWith('devicesInfo.json?id=X'))",
                    "the page of device X asks for its information"):
        return
    browser.execute_script("location.hash = '#/device/Y'")
    if not wait_for(browser, "document.body.dataset.ready === 'T' && %s === 'Meter Y'" % shown,
                    "the page of device Y is drawn while X's is held"):
        return
    browser.execute_script("window.releaseX()")
    # X's page is drawn (its first values asked for), then Y's refreshes
    # three times: X's would have refreshed meanwhile too.
    if not wait_for(browser, values_of % "X" + " >= 1", "X's page is drawn once released"):
        return
    y_from = browser.execute_script("return " + values_of % "Y")
    x_from = browser.execute_script("return " + values_of % "X")
    if not wait_for(browser, "%s >= %d" % (values_of % "Y", y_from + 3), "Y's page refreshes three times"):
        return
    x_to = browser.execute_script("return " + values_of % "X")
    check(x_to == x_from, "a page drawn after the reader left it asks the server no more (%d values requests of X "
          "while Y's page refreshed three times)" % (x_to - x_from))
    now = browser.execute_script("return [%s, document.body.dataset.ready]" % shown)
    check(now == ["Meter Y", "T"], "the page shown is the one the reader opened last (%s)" % now)


def route_race_drawn_over(browser, page):
    """Two drawings at once, as a building's return brings (its device's
    information comes and the central's status text changes): the older
    page, held, is drawn over the newer one while the newer one waits for
    its first values, and is done first. The page shown once both are
    done is the newer one, live: its elements are the ones on the screen
    and it goes on asking for its values."""
    shown = "(document.querySelector('main .devhead h2') || {}).textContent"
    values_of = "window.routeLog.filter((u) => u.endsWith('/html5Api/values.json?id=%s')).length"
    browser.get(page + "html5/index.html#/device/X")
    if not wait_for(browser, "window.routeLog.some((u) => u.endsWith('devicesInfo.json?id=X'))",
                    "the page of device X asks for its information"):
        return
    browser.execute_script("window.holdY = true; location.hash = '#/device/Y'")
    if not wait_for(browser, "%s === 'Meter Y' && %s >= 1" % (shown, values_of % "Y"),
                    "the page of device Y is drawn and waits for its first values while X's is held"):
        return
    browser.execute_script("window.releaseX()")
    if not wait_for(browser, "%s === 'Meter X' && %s >= 1" % (shown, values_of % "X"),
                    "X's page, released, is drawn over Y's"):
        return
    browser.execute_script("window.releaseY()")
    if not wait_for(browser, "document.body.dataset.ready === 'T' && %s === 'Meter Y'" % shown,
                    "once Y's first values came, the page shown is Y's, the one the reader opened last"):
        return
    y_from = browser.execute_script("return " + values_of % "Y")
    check(wait_for(browser, "%s >= %d && %s === 'Meter Y'" % (values_of % "Y", y_from + 2, shown),
                   "Y's page, shown, goes on asking for its values"),
          "the page shown after two drawings at once is the newer one, live")


# A central server's building device B.M, faked as above: window.away says
# whether the building answers (status 34, or 1), and its central's state
# says a copy runs between window.copyFrom and window.copyTo (ms).
COPY_SERVER = FAKE_SHARED + r"""
window.away = true;
window.copyFrom = Infinity;
window.copyTo = -Infinity;
window.fetch = async (url) => {
    const u = new URL(String(url), location.href);
    const id = u.searchParams.get('id');
    const shared = sharedAnswer(u);
    if (shared) return shared;
    if (u.pathname.endsWith('/html5Api/devicesInfo.json'))
        return json({ devices: { device: [{ id, name: 'Meter ' + id, views: { view: [{ id: 'TEXT' }] } }] } });
    if (u.pathname.endsWith('/html5Api/varInfo.json')) return json({ varInfo: [{ id: 'STATUS', idEx: 'B.M.STATUS' }] });
    if (u.pathname.endsWith('/devices/varsViewer.xml')) return reply('<view></view>', 'text/xml');
    if (u.pathname.endsWith('/html5Api/values.json')) {
        if (id) window.refreshes = (window.refreshes || 0) + 1;
        return json({ values: { variable: [{ id: 'B.M.STATUS', value: window.away ? '34' : '1' }] } });
    }
    if (u.pathname.endsWith('/html5Api/deviceState.json')) {
        const now = Date.now();
        return json({ deviceState: { variable: [], historyCopy: now >= window.copyFrom && now < window.copyTo ? 'T' : 'F' } });
    }
    return new Response('', { status: 404 });
};
"""


def copy_after_return(browser, page):
    """A building's device page drawn anew as its building answers again,
    its previous drawing having seen the building away: a copy of 2.5 s
    that begins 1.5 s later is said while it runs."""
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COPY_SERVER})
    try:
        # A new document (the route case left the client open on a page).
        browser.get(page)
        browser.get(page + "html5/index.html#/device/B.M")
        if not wait_for(browser, "document.body.dataset.ready === 'T' && window.refreshes >= 2",
                        "the page of the building's device is drawn and refreshed while its building is away"):
            return
        # The building answers again, its central's status text changes
        # (the page is drawn anew), and the copy of what it missed follows.
        said = browser.execute_async_script("""
const done = arguments[arguments.length - 1];
window.away = false;
const now = Date.now();
window.copyFrom = now + 1500;
window.copyTo = now + 4000;
window.dispatchEvent(new HashChangeEvent('hashchange'));
const seen = [];
const look = setInterval(() => {
    const words = (document.getElementById('history-copy') || {}).textContent || '';
    seen.push(words);
    if (Date.now() > now + 7000) { clearInterval(look); done(seen.filter((w) => w).length); }
}, 100);
""")
        check(said > 0, "a building's device page drawn anew as its building answers again says the copy that "
              "follows (said in %d of about 70 samples)" % said)
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


# A central server whose building has not given its devices yet: the
# device information of B.M is refused in the building's words until
# window.listed is set, then it describes B.M, which the user may force
# and set up. B.R is described at once, its building refusing its central
# server the forcing (window.askedR counts its information). window.asked counts the information asked of B.M, window.log
# the paths asked.
UNREAD_SERVER = FAKE_SHARED + r"""
window.listed = false;
window.asked = 0;
window.log = [];
window.fetch = async (url) => {
    const u = new URL(String(url), location.href);
    window.log.push(u.pathname);
    const id = u.searchParams.get('id');
    const shared = sharedAnswer(u);
    if (shared) return shared;
    if (u.pathname.endsWith('/html5Api/devicesInfo.json') && id === 'B.R') {
        window.askedR = (window.askedR || 0) + 1;
        return json({ devices: { device: [{ id, name: 'Regulator', buildingRefusesForce: 'T' }] } });
    }
    if (u.pathname.endsWith('/html5Api/devicesInfo.json')) {
        window.asked++;
        if (!window.listed)
            return new Response("The building server's devices are being read: nothing was listed; ask again in a moment",
                                { status: 503, headers: { 'Content-Type': 'text/plain' } });
        return json({ devices: { device: [{ id, name: 'Meter ' + id, canForce: 'T', canSetup: 'T' }] } });
    }
    if (u.pathname.endsWith('/html5Api/varInfo.json'))
        return json({ varInfo: [{ id: 'SP', idEx: 'B.M.SP', hasForced: 'T' }] });
    if (u.pathname.endsWith('/devices/forceVariablesSetup.xml'))
        return reply('<forceVariablesSetup><device>B.M</device></forceVariablesSetup>', 'text/xml');
    if (u.pathname.endsWith('/devices/readSetup.xml'))
        return reply('<readSetup><device>B.M</device></readSetup>', 'text/xml');
    return new Response('', { status: 404 });
};
"""


def pages_after_unread(browser, page):
    """The forcing and set-up pages of a building's device, opened while
    its central server has not had the building's devices: they say so in
    the building's words, ask again, and are drawn once the information
    comes, without a reload."""
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": UNREAD_SERVER})
    try:
        for name, hash_, drawn in (("forcing", "#/force/B.M", "forceVariablesSetup"),
                                   ("set-up", "#/setup/B.M", "readSetup")):
            browser.get(page)
            browser.get(page + "html5/index.html" + hash_)
            words = "(document.getElementById('main') || {}).textContent || ''"
            if not wait_for(browser, "document.body.dataset.ready === 'T' && (%s).includes('IDS_64062')"
                            % words, "the %s page says the building's devices are being read" % name):
                continue
            if not wait_for(browser, "window.asked >= 3", "the %s page asks for the information again" % name):
                continue
            browser.execute_script("window.notReloaded = true; window.listed = true;")
            wait_for(browser, "window.notReloaded === true && document.body.dataset.ready === 'T' && "
                     "!(%s).includes('IDS_64062') && document.title.length > 0 && "
                     "window.log.some((u) => u.includes('%s'))"
                     % (words, drawn), "the %s page is drawn once the information comes" % name)
        # A refusal of the page itself, in the building's words too, is
        # not awaited: the page is drawn once.
        browser.get(page)
        browser.get(page + "html5/index.html#/force/B.R")
        if wait_for(browser, "document.body.dataset.ready === 'T' && window.askedR >= 1",
                    "the forcing page of the device whose building refuses it is drawn"):
            time.sleep(5)
            asked = browser.execute_script("return window.askedR")
            check(asked == 1, "the forcing page a building refuses asks for the device's information once, not "
                  "again and again (%d times in 5 s)" % asked)
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


# A central server with the client's own index.html, its server faked by
# the page's fetch: each text of the language tables is its id followed by
# the parameters given (so that the words chosen and what is put into them
# are both seen), the event lists empty, and the answers of the page's
# own requests given by the lines put in place of ANSWERS.
FAKED_CENTRAL = r"""
const reply = (body, type) => new Response(body, { status: 200, headers: { 'Content-Type': type } });
const json = (o) => reply(JSON.stringify(o), 'application/json');
window.fetch = async (url) => {
    const u = new URL(String(url), location.href);
    if (u.pathname.endsWith('/html5Api/status.json')) return json({ status: 'S1', eActived: 0, eNotified: 0 });
    if (u.pathname.endsWith('/system/languageStrings.xml')) {
        const ids = [...u.search.matchAll(/id=(IDS_\d+)/g)].map((m) => m[1]);
        return reply('<strings>' + ids.map((i) => `<string><id>${i}</id><text>${i}PARAMETERS</text></string>`)
            .join('') + '</strings>', 'text/xml');
    }
    if (u.pathname.endsWith('/html5Api/eventsActived.json')) return json({ activedEvents: '' });
    if (u.pathname.endsWith('/html5Api/eventsNotified.json')) return json({ notifiedEvents: '' });
ANSWERS
    return new Response('', { status: 404 });
};
"""


def faked_central(parameters, answers):
    return FAKED_CENTRAL.replace("PARAMETERS", parameters).replace("ANSWERS", answers)


# A central server's events page over the buildings whose history past its
# copy could not be read, each kind of entry of its unreadHistories: the
# words and what they say of the building.
UNREAD_HISTORY_SERVER = faked_central("|%s|%s|%s|%d", r"""
    if (u.pathname.endsWith('/html5Api/eventsRecords.json'))
        return json({ localEvents: [], remoteEvents: [], unreadHistories: window.unreadHistories });""")

UNREAD_HISTORY_CASES = [
    # the entry of unreadHistories; the words' id and the building, event
    # and status they say (the date is the page's own writing of it)
    ({"engine": "SiteA", "from": "04012027000000", "status": 0}, "IDS_64405", ["SiteA"]),
    ({"engine": "SiteA", "from": "04012027000000", "status": 401}, "IDS_64406", ["SiteA", "401"]),
    ({"engine": "SiteA", "from": "04012027000000", "status": 403}, "IDS_64406", ["SiteA", "403"]),
    ({"engine": "SiteA", "from": "04012027000000", "status": 500}, "IDS_64407", ["SiteA", "500"]),
    # A building that answers without one of the events asked: its answer
    # is no failure, and the event is named as the building names it, a
    # dot of its own name kept.
    ({"engine": "SiteA", "event": "SiteA.Voltage.high", "from": "04012027000000", "status": 200}, "IDS_64411",
     ["SiteA", "Voltage.high"]),
]


def unread_history_words(browser, page):
    """The events page says, of each building whose history could not be
    read, why in words that fit the entry."""
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": UNREAD_HISTORY_SERVER})
    try:
        browser.get(page)
        for entry, words, says in UNREAD_HISTORY_CASES:
            browser.get(page + "html5/index.html#/")
            browser.execute_script("window.unreadHistories = [arguments[0]]; location.hash = '#/events';", entry)
            if not wait_for(browser, "document.querySelectorAll('#events-unread p').length > 0",
                            "the events page says why %r is not read" % entry):
                continue
            said = browser.execute_script("return document.querySelector('#events-unread p').textContent")
            parts = said.split("|")
            check(parts[0] == words and all(w in parts[1:] for w in says) and
                  not (words == "IDS_64411" and any(p.strip() in ("200", "500") for p in parts[1:])),
                  "the events page says of %r %s with %s (said %r)" % (entry, words, says, said))
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


# A central server's start page over a building that lists more devices
# than are mirrored, its status tree as the server gives it.
PAST_BOUND_SERVER = faked_central("|%d|%d", r"""
    if (u.pathname.endsWith('/html5Api/devicesStatus.json')) {
        const building = { id: 'SiteA', name: 'SiteA', type: 'TELVARO', canMonitor: 'F', visible: 'T', enabled: 'T' };
        if (window.pastBound) building.devicesPastBound = window.pastBound;
        return json({ statusTree: { devices: { device: building }, root: { device: { id: 'SiteA', imageId: 'STATUS_OK' } } } });
    }""")

PAST_BOUND_CASES = [
    # the building's devicesPastBound in the tree; what the page says of it
    # (the words' id and the figures put into them), "" for nothing
    # A list read no further than the bound: it lists more than the bound,
    # the bound and one being no count of it.
    ({"listed": "21", "listedCut": "T", "mirrored": "20"}, "IDS_64412|20|20"),
    ({"listed": "1001", "listedCut": "T", "mirrored": "1000"}, "IDS_64412|1000|1000"),
    # A list read whole: its own count.
    ({"listed": "25", "mirrored": "20"}, "IDS_64409|25|20"),
    # A list that fits, or none given: nothing said.
    ({"listed": "20", "mirrored": "20"}, ""),
    (None, ""),
]


def past_bound_words(browser, page):
    """The start page says beside a building that it lists more devices than
    are shown: how many for a list read whole, more than the bound for one
    read no further."""
    script = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAST_BOUND_SERVER})
    try:
        for past, words in PAST_BOUND_CASES:
            browser.get(page)
            browser.get(page + "html5/index.html#/events")
            browser.execute_script("window.pastBound = arguments[0]; location.hash = '#/';", past)
            note = "document.querySelector('li[data-device=\"SiteA\"] > .noderow > .historycopy')"
            if not wait_for(browser, "document.body.dataset.ready === 'T' && %s !== null" % note,
                            "the start page draws the building of %r" % past):
                continue
            said = browser.execute_script("return %s.textContent" % note)
            check(said == words, "the start page says beside a building whose tree gives %r: %r (said %r)" % (
                past, words, said))
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


def same(got, expected):
    if isinstance(expected, (int, float)) and not isinstance(expected, bool) and isinstance(got, (int, float)):
        return abs(got - expected) < 1e-9
    return got == expected


def run_cases(browser, zone, cases, where):
    result = browser.execute_async_script(EVALUATE, zone, cases)
    if not check("error" not in result, "%s: the client's modules load (%s)" % (where, result.get("error"))):
        return None
    for expression, got, expected in result["out"]:
        check(same(got, expected), "%s: %s is %r (%r)" % (where, expression, expected, got))
    return result["browserZone"]


def main():
    # The browser's zone: chromium reads TZ from its environment.
    os.environ["TZ"] = SITE_ZONE
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Files, directory=CLIENT))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    browser = None
    try:
        options = Options()
        for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--lang=en-US",
                  "--window-size=1280,800", "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
            options.add_argument(a)
        browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        browser.set_script_timeout(300)
        page = "http://127.0.0.1:%d/" % server.server_address[1]
        for browser_zone in ("Europe/Madrid", "UTC"):
            if browser_zone != "Europe/Madrid":
                browser.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": browser_zone})
            browser.get(page)
            where = "browser in %s, box in %s" % (browser_zone, SITE_ZONE)
            seen = run_cases(browser, SITE_ZONE, SITE_CASES + NUMBER_CASES, where)
            check(seen == browser_zone, "%s: the browser's own zone is %s (%s)" % (where, browser_zone, seen))
            run_cases(browser, "", BROWSER_CASES[browser_zone], "browser in %s, box without a zone" % browser_zone)
            run_cases(browser, "No/Such_Zone", BROWSER_CASES[browser_zone], "browser in %s, box with an unknown zone" % browser_zone)

        browser.get(page)
        read = browser.execute_async_script(READER, SITE_ZONE, READER_DOCUMENTS)
        if check(read and "error" not in read[0], "the reader's cases run (%s)" % (read and read[0].get("error"))):
            for r in read:
                if r["domRefuses"]:
                    check(r.get("refused") == "refused", "%s: refused as DOMParser refuses it (%s)" % (
                        r["name"], r.get("refused", "read")))
                    continue
                if not check("refused" not in r, "%s: read (%s)" % (r["name"], r.get("refused"))):
                    continue
                check(r["subsets"][0] == r["subsets"][1] and "differs" not in r and r["sameRest"],
                      "%s: %d subsets, %d points (%d left to DOMParser), each and the rest of the document as "
                      "DOMParser gives them (%s, rest %s)" % (r["name"], r["subsets"][0], r["points"], r["fromNodes"],
                                                              r.get("differs", "same points"),
                                                              "same" if r["sameRest"] else "differs"))
            awkward = read[0]
            check(awkward.get("fromNodes") == LEFT_TO_DOM,
                  "the awkward cases are read from the text but the %d points left to DOMParser (%s)" % (
                      LEFT_TO_DOM, awkward.get("fromNodes")))

        for name, days, period, compare, cells in [("a month of one-minute records", 31, 60, True, 3 * 31 * 1440),
                                                   ("the largest answer", 154, 10, False, 3 * 154 * 8640)]:
            browser.get(page)
            large = browser.execute_async_script(LARGE_GRAPH, SITE_ZONE, days, period, compare)
            if not check("error" not in large, "a graph of %s of three variables (%s points) is drawn (%s)" % (
                    name, large.get("count"), large.get("error"))):
                continue
            check(large["count"] == cells, "it holds %d points (%d)" % (cells, large["count"]))
            check(large["seen"] == cells and large["same"] == cells,
                  "the reader gives every point's date and value as written (%d of %d)" % (large["same"], cells))
            if compare:
                check(large["domPoints"] == cells, "DOMParser finds as many (%d)" % large["domPoints"])
            check(large["axis"][0] <= large["low"] and large["axis"][1] >= large["high"],
                  "its value axis %s holds every point (%.1f to %.1f)" % (large["axis"], large["low"], large["high"]))
            check(large["spikeDrawn"], "its line keeps the spikes near the top of the frame")
            check(0 < large["marks"] < large["count"] / 10,
                  "it draws %d marks for its %d points, at most a few a pixel" % (large["marks"], large["count"]))
            print("FIGURES: a graph of %d points (%.0f MB of text) read in %.0f ms%s and drawn in %.0f ms" % (
                large["count"], large["megabytes"], large["parseMs"],
                " (DOMParser: %.0f ms)" % large["domMs"] if compare else "", large["drawMs"]), flush=True)
        browser.get(page)
        for kind, document in (("table", NOT_COPIED_TABLE), ("graph", NOT_COPIED_GRAPH)):
            browser.get(page)
            words = browser.execute_async_script(TABLE_WORDS, kind, document)
            if check("error" not in words, "the %s page over a span not copied is drawn (%s)" % (kind, words.get("error"))):
                check(words["refreshed"] and words["shown"] == ["IDS_64503"],
                      "an empty %s whose answer says it is not copied yet says so from its first drawing and "
                      "through a refresh, never that the period holds no records (IDS_64501): %s" % (kind, words["shown"]))
        typed_period(browser, page)
        route_race(browser, page)
        copy_after_return(browser, page)
        pages_after_unread(browser, page)
        unread_history_words(browser, page)
        past_bound_words(browser, page)
    finally:
        if browser is not None:
            browser.quit()
        server.shutdown()
        server.server_close()
    if FAILS:
        print("%d check(s) failed" % len(FAILS))
        sys.exit(1)
    print("every check passed")


if __name__ == "__main__":
    main()
