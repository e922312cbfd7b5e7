// node tools/beat-eval/essentia/track.js ALGORITHM WAV: essentia.js's offline beat tracker
// (BeatTrackerDegara or BeatTrackerMultiFeature) over a whole 44.1 kHz mono 16-bit WAV,
// seeing all of it at once; prints the beat times in seconds, one per line.
"use strict";
const fs = require("fs");
const { Essentia, EssentiaWASM } = require("essentia.js");

const [algorithm, path] = process.argv.slice(2);
if (!["BeatTrackerDegara", "BeatTrackerMultiFeature"].includes(algorithm) || !path) {
  console.error("usage: track.js BeatTrackerDegara|BeatTrackerMultiFeature WAV");
  process.exit(2);
}
const wav = fs.readFileSync(path);
// Walk the RIFF chunks to "fmt " and "data".
let pos = 12, channels = 1, bits = 16, rate = 44100, data = null;
while (pos + 8 <= wav.length) {
  const id = wav.toString("ascii", pos, pos + 4);
  const len = wav.readUInt32LE(pos + 4);
  if (id === "fmt ") {
    channels = wav.readUInt16LE(pos + 10);
    rate = wav.readUInt32LE(pos + 12);
    bits = wav.readUInt16LE(pos + 22);
  } else if (id === "data") {
    data = wav.subarray(pos + 8, pos + 8 + len);
  }
  pos += 8 + len + (len % 2);
}
if (!data || bits !== 16 || rate !== 44100) {
  console.error(`track.js: ${path} is not a 44.1 kHz 16-bit WAV`);
  process.exit(1);
}
const frames = Math.floor(data.length / (2 * channels));
const mono = new Float32Array(frames);
for (let i = 0; i < frames; i++) {
  let sum = 0;
  for (let c = 0; c < channels; c++) sum += data.readInt16LE(2 * (i * channels + c));
  mono[i] = sum / channels / 32768;
}
const essentia = new Essentia(EssentiaWASM);
const signal = essentia.arrayToVector(mono);
const ticks = essentia.vectorToArray(essentia[algorithm](signal, 208, 40).ticks);
process.stdout.write(Array.from(ticks, (t) => t.toFixed(4)).join("\n") + "\n");
