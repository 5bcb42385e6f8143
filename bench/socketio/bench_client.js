// The official socket.io-client under Node, measured the same way as ours.
//   node bench_client.js URL ROUNDTRIPS EVENTS
// Prints one JSON line: round-trip microseconds (sorted) summary and rates.
"use strict";
const { io } = require("socket.io-client");

const [url, roundTrips, events] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const now = () => Number(process.hrtime.bigint()) / 1000;   // microseconds
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

async function main() {
  const socket = io(url, { transports: ["websocket"], reconnection: false });
  await new Promise((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("connect_error", reject);
  });

  for (let i = 0; i < 200; i++) await socket.emitWithAck("ack", i);   // warm-up
  const rtts = [];
  for (let i = 0; i < roundTrips; i++) {
    const start = now();
    await socket.emitWithAck("ack", i);
    rtts.push(now() - start);
  }
  rtts.sort((a, b) => a - b);

  socket.emit("count-start");
  let start = now();
  for (let i = 0; i < events; i++) socket.emit("count", i);
  const counted = await socket.emitWithAck("count-end");
  const upRate = counted / ((now() - start) / 1e6);

  let received = 0;
  start = now();
  const downRate = await new Promise((resolve) => {
    socket.on("tick", () => {
      if (++received === events) resolve(events / ((now() - start) / 1e6));
    });
    socket.emit("burst", events);
  });

  console.log(JSON.stringify({ p50: percentile(rtts, 0.5), p99: percentile(rtts, 0.99), upRate, downRate, counted }));
  socket.close();
}

main().catch((err) => {
  console.error(String(err));
  process.exit(1);
});
