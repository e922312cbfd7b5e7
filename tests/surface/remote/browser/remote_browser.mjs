// The web remote in a real browser: headless Chromium against a real zrvdesk on 127.0.0.1.
// Run by remote_browser_test.sh, which starts the desk and passes, in the environment:
//   DESK_URL (the URL with the code, as the desk printed it), TRACE (its port trace),
//   WID (its window, for xdotool), OUT (where screenshots go), PLAYWRIGHT (the module).
import { execFileSync } from "node:child_process";
import { readFileSync, mkdtempSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const { chromium } = await import(process.env.PLAYWRIGHT);
const deskUrl = new URL(process.env.DESK_URL);
const base = deskUrl.origin;
const code = deskUrl.searchParams.get("code");
const out = process.env.OUT;

function fail(message) {
  console.error("FAIL: " + message);
  process.exit(1);
}
function check(ok, message) {
  if (!ok) fail(message);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(what, test, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(25);
  }
  fail("timed out waiting for " + what);
}

// The port trace: "<monotonic us> 888 <value>" per write.
function trace() {
  return readFileSync(process.env.TRACE, "utf8").trim().split("\n").filter(Boolean)
    .map((l) => l.split(" ").map(Number)).map(([t, , v]) => ({ t, v }));
}
// FLASH's strobe: all on, all off, all on, all off, a write every 125 ms.
function strobing(writes) {
  for (let i = 0; i + 3 < writes.length; i++) {
    const run = writes.slice(i, i + 4);
    const gaps = run.slice(1).map((w, k) => w.t - run[k].t);
    if (run.every(({ v }, k) => v === (run[0].v === 255 ? (k % 2 ? 0 : 255) : (k % 2 ? 255 : 0))) &&
        (run[0].v === 255 || run[0].v === 0) && gaps.every((g) => g > 100000 && g < 150000))
      return true;
  }
  return false;
}
// The desk's own window: a click where a control is, in window coordinates.
function clickWindow(x, y) {
  execFileSync("xdotool", ["mousemove", "--window", process.env.WID, String(x), String(y), "click", "1"]);
}

const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
async function launch() {
  // A fresh profile each time: nothing of a previous run.
  const profile = mkdtempSync(path.join(os.tmpdir(), "zrv-chromium-"));
  return chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium", headless: true, args: flags,
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
}

const lit = (page, lamp) => page.locator(`[data-lamp="${lamp}"]`).first()
  .evaluate((e) => e.classList.contains("lit"));
const shown = (page, display) => page.locator(`[data-display="${display}"]`).textContent();

// A finger held on an element until released, through the touch events Chromium gets from a
// phone's screen.
async function finger(page, selector) {
  const box = await page.locator(selector).boundingBox();
  const cdp = await page.context().newCDPSession(page);
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
  return async () => cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// ---- sign-in ------------------------------------------------------------------------------
const phone = await launch();
const page = phone.pages()[0] || (await phone.newPage());
let response = await page.goto(base + "/");
check(response.status() === 200, "the sign-in page did not answer 200");
check(await page.locator("#code").isVisible(), "the sign-in page has no code field");
await page.screenshot({ path: `${out}/signin-phone.png` });
for (const p of ["/ws", "/panel.html", "/?code="])
  check((await page.request.get(base + p)).status() !== 200 || p === "/?code=",
    `${p} answered without the code`);

console.log("# a wrong code");
await page.fill("#code", "wrongcode2");
await Promise.all([page.waitForNavigation(), page.click("#signin")]);
check((await page.content()).includes("not the desk's"), "a wrong code was not told");
check(!(await page.locator("#blackout").count()), "a wrong code showed the panel");

console.log("# the right code");
await page.fill("#code", code);
await Promise.all([page.waitForNavigation(), page.click("#signin")]);
await until("the panel's socket", async () => (await page.textContent("#link")) === "live");
await page.screenshot({ path: `${out}/panel-phone.png`, fullPage: true });

// Every key at least 9 mm (34 CSS px) each way on a phone held upright.
const small = await page.$$eval("button", (keys) => keys
  .map((k) => ({ id: k.id || k.textContent.trim(), r: k.getBoundingClientRect() }))
  .filter(({ r }) => r.width < 34 || r.height < 34).map(({ id }) => id));
check(small.length === 0, "keys under 9 mm: " + small.join(", "));
const wide = await page.evaluate(() => document.documentElement.scrollWidth);
check(wide <= 390, `the phone layout is ${wide} px wide, wider than the phone`);

console.log("# program and speed keys");
for (const key of ["#keypad-prog", '[data-do="press 1"]', '[data-do="press 2"]']) await page.tap(key);
await until("program 12 on the page", async () => (await shown(page, "IAeverLiquidIndicator1")) === "12");
for (const key of ["#keypad-speed", '[data-do="press 5"]']) await page.tap(key);
await until("speed 5 on the page", async () => (await shown(page, "IAeverLiquidIndicator2")) === "5");
await page.tap('[data-do="press speed+"]');
await until("speed 6 on the page", async () => (await shown(page, "IAeverLiquidIndicator2")) === "6");
await page.tap("#keypad-prog");

console.log("# BLACK OUT");
await page.tap("#blackout");
await until("LED5 lit on the page", () => lit(page, "LED5"));
const dark = trace().length;
await sleep(400);
check(trace().slice(dark).every(({ v }) => v === 0), "the port was written other than 0 in a blackout");
check(trace().at(-1).v === 0, "BLACK OUT did not put the port dark");
await page.tap("#blackout");
await until("LED5 out on the page", async () => !(await lit(page, "LED5")));

console.log("# FLASH held while the finger is down, and a short tap");
let lift = await finger(page, "#flash");
await until("LED6 lit on the page", () => lit(page, "LED6"));
const heldFrom = trace().length;
await sleep(600);
const held = trace().slice(heldFrom).map(({ v }) => v);
check(strobing(trace().slice(heldFrom)), "the port did not strobe while FLASH was held: " + held);
check(await lit(page, "LED6"), "FLASH let go while the finger was still down");
await lift();
await until("LED6 out on the page", async () => !(await lit(page, "LED6")));
lift = await finger(page, "#flash");
await lift();
await sleep(300);
check(!(await lit(page, "LED6")), "a short tap left FLASH on");

console.log("# the page's lamps follow clicks on the desk's window");
clickWindow(416, 138); // BLACK OUT
await until("LED5 lit after a click on the window", () => lit(page, "LED5"));
clickWindow(416, 138);
await until("LED5 out after a click on the window", async () => !(await lit(page, "LED5")));
clickWindow(48, 202); // AUTO-SWITCH
await until("LED1 lit after a click on the window", () => lit(page, "LED1"));
clickWindow(48, 202);
await until("LED1 out", async () => !(await lit(page, "LED1")));
await until("the output monitor moving on the page", async () => {
  const lamps = await page.$$eval('.monitor [data-lamp]', (l) => l.map((e) => e.className).join());
  await sleep(150);
  return lamps !== (await page.$$eval('.monitor [data-lamp]', (l) => l.map((e) => e.className).join()));
});

console.log("# the tablet layout");
const tablet = await phone.newPage();
await tablet.setViewportSize({ width: 1024, height: 768 });
await tablet.goto(deskUrl.href);
await until("the tablet's socket", async () => (await tablet.textContent("#link")) === "live");
await tablet.screenshot({ path: `${out}/panel-tablet.png`, fullPage: true });
await tablet.close();

console.log("# two browsers at once, each seeing the other's presses");
const other = await launch();
const second = other.pages()[0] || (await other.newPage());
await second.goto(deskUrl.href);
await until("the second browser's socket", async () => (await second.textContent("#link")) === "live");
await until("two phones counted", async () => (await page.textContent("#phones")) === "2 phones");
await second.tap("#man-invers");
await until("LED3 lit in the first browser", () => lit(page, "LED3"));
await page.tap("#man-invers");
await until("LED3 out in the second browser", async () => !(await lit(second, "LED3")));
await page.tap("#next");
await until("the press seen by the other browser",
  () => second.locator("#next").evaluate((e) => e.classList.contains("echo")), 1000);

console.log("# a browser closed while holding FLASH");
await finger(second, "#flash");
await until("LED6 lit in the first browser", () => lit(page, "LED6"));
await other.close();
await until("FLASH ended by the closed browser", async () => !(await lit(page, "LED6")));
await sleep(300);
const after = trace().length;
await sleep(500);
check(!strobing(trace().slice(after)), "the port kept strobing after the browser went");

// A WebSocket opened from the page in the browser, for what the page never sends.
async function rawSocket(from, send) {
  return from.evaluate(async ({ url, send }) => new Promise((resolve) => {
    const ws = new WebSocket(url);
    let messages = 0;
    ws.onmessage = () => messages++;
    ws.onopen = () => { for (const m of send) ws.send(m); setTimeout(() => { resolve({ open: true, messages, code: 0 }); ws.close(); }, 1500); };
    ws.onclose = (e) => resolve({ open: ws.readyState, messages, code: e.code });
  }), { url: base.replace("http", "ws") + "/ws?code=" + code, send });
}

console.log("# a WebSocket from a foreign Origin");
const foreign = http.createServer((req, res) => res.end("<!DOCTYPE html><title>elsewhere</title>"));
await new Promise((r) => foreign.listen(0, "127.0.0.1", r));
const elsewhere = await phone.newPage();
await elsewhere.goto(`http://127.0.0.1:${foreign.address().port}/`);
let result = await rawSocket(elsewhere, []);
check(result.code === 1008 && result.messages === 0, "a foreign page's socket was not refused: " + JSON.stringify(result));
await elsewhere.close();
foreign.close();

console.log("# a wrong code on the socket");
result = await page.evaluate(async (url) => new Promise((resolve) => {
  const ws = new WebSocket(url);
  let messages = 0;
  ws.onmessage = () => messages++;
  ws.onclose = (e) => resolve({ code: e.code, messages });
}), base.replace("http", "ws") + "/ws?code=wrongcode3");
check(result.code === 1008 && result.messages === 0, "a socket with a wrong code was let in: " + JSON.stringify(result));

console.log("# malformed JSON is refused, the socket stays");
result = await rawSocket(page, ["{nope", "[]", '{"do":"press door"}', '{"do":"program 41"}', "\u0000\u00ff"]);
check(result.open === true, "malformed messages closed the socket: " + JSON.stringify(result));
check((await shown(page, "IAeverLiquidIndicator1")).trim() !== "41", "a refused program was taken");

console.log("# an oversized frame");
result = await rawSocket(page, ["x".repeat(4096)]);
console.log("  closed with " + result.code);
check(result.code === 1009 || result.code === 1006, "an oversized frame was taken: " + JSON.stringify(result));

console.log("# a flood");
const programBefore = await shown(page, "IAeverLiquidIndicator1");
result = await rawSocket(page, Array(5000).fill('{"do":"press next"}'));
check(result.code === 1008 || result.code === 1006, "a flood was not shut out: " + JSON.stringify(result));
check(await page.textContent("#link") === "live", "the flood cost the page its socket");

console.log("# .. and encoded paths");
for (const raw of ["/../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
  "/ws/../../etc/passwd", "/%2E%2E%5Cwin.ini", "//etc/passwd", "/?code=" + code + "/../x"]) {
  const { status, body } = await new Promise((resolve, reject) => {
    http.get({ host: "127.0.0.1", port: deskUrl.port, path: raw }, (res) => {
      let body = "";
      res.on("data", (d) => (body += d));
      res.on("end", () => resolve({ status: res.statusCode, body }));
    }).on("error", reject);
  });
  check(!body.includes("root:"), `${raw} reached the file system`);
  if (!raw.startsWith("/?")) check(status === 404, `${raw} answered ${status}`);
}

console.log("# the desk goes on lighting");
await until("the page still live after the refusals", async () => (await page.textContent("#link")) === "live");
const stepsFrom = trace().length;
await sleep(1000);
check(trace().length > stepsFrom + 3, "the desk stopped stepping after the refusals");
await page.tap("#blackout");
await until("BLACK OUT still answers", () => lit(page, "LED5"));
await page.tap("#blackout");
await until("LED5 out", async () => !(await lit(page, "LED5")));
console.log("program " + programBefore + " -> " + (await shown(page, "IAeverLiquidIndicator1")));

await phone.close();
console.log("ok");
