// Tap to port write through the web remote: a finger on BLACK OUT in headless Chromium to the
// desk's port write (0, the blackout), as its trace stamps it, with N pages connected.
//   node remote_latency.mjs  (DESK_URL, TRACE, CLIENTS, COUNT, PLAYWRIGHT in the environment)
// Prints one latency in ms a line. CLOCK_MONOTONIC on both sides: Node's hrtime is it, and
// so is the trace's.
import { readFileSync } from "node:fs";

const { chromium } = await import(process.env.PLAYWRIGHT);
const url = process.env.DESK_URL;
const clients = Number(process.env.CLIENTS || 1);
const count = Number(process.env.COUNT || 200);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const nowUs = () => Number(process.hrtime.bigint() / 1000n);
const traced = () => readFileSync(process.env.TRACE, "utf8").trim().split("\n").map((l) => Number(l.split(" ")[0]));

const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
// launch() gives the browser a fresh profile of its own each time.
if (process.getuid() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args });
const pages = [];
for (let i = 0; i < clients; i++) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById("link").textContent === "live");
  pages.push(page);
}
const page = pages[0];
const centre = async (selector) => {
  const b = await page.locator(selector).boundingBox();
  return [b.x + b.width / 2, b.y + b.height / 2];
};
const [bx, by] = await centre("#blackout");
const [fx, fy] = await centre("#follow");
await page.touchscreen.tap(fx, fy); // on the beat: the step timer stops, only taps write
await sleep(300);
for (let i = 0; i < count; i++) {
  const before = traced().length;
  const sent = nowUs();
  await page.touchscreen.tap(bx, by); // BLACK OUT on: the port is written 0 at once
  let times = traced();
  while (times.length <= before) {
    await sleep(1);
    times = traced();
  }
  console.log(((times[before] - sent) / 1000).toFixed(3));
  await page.touchscreen.tap(bx, by); // off again
  await page.touchscreen.tap(fx, fy); // and on the beat, the timer stopped
  await sleep(60);
}
await browser.close();
