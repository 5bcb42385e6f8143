// A bare WebSocket server that speaks just enough Engine.IO to open a
// session and then misbehaves on purpose, for the client's failure tests.
//
//   node rawserver.js [--port N]
//
// Listens on 127.0.0.1 (port 0 picks a free one) and prints "listening
// <port>". Each connection picks its behaviour from the query of the
// handshake URL (the client's "query" option):
//
//   scenario=...   what happens after the session opens (see below)
//   eio=3          answer like an Engine.IO 3 server (socket.io 2): no
//                  maxPayload in the open packet, "40" at once, no pings,
//                  and the connection ended when the client sends none
//                  (sooner than pingInterval + pingTimeout, so that this
//                  end, not the client's own time-out, comes first)
//   pi, pt         pingInterval and pingTimeout of the open packet, sent
//                  verbatim (so a test can send 0, huge or non-numbers)
//   n, size       counts for the scenarios that take them
//
// Scenarios:
//   open             open and join "/", then answer pings and "echo" events
//   bad-utf8         a text frame that is not UTF-8 (the client closes, 1007)
//   big-text         a text message of size bytes
//   attachments      a binary event announcing n attachments, then n frames
//                    of size bytes each
//   close-1009       a close frame 1009 "Max payload size exceeded"
//   close-4001       a close frame 4001 "go away"
//   ping-flood       n pings at once, then prints "flood sent"
//   drop             open, join, then end the TCP connection at once
//
// It prints "recv <text>" for every text frame a client sends. It exits
// when its standard input closes, so a test that dies takes it along.
"use strict";
const { WebSocketServer } = require("ws");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? Number(args[i + 1]) : fallback;
};

const wss = new WebSocketServer({ host: "127.0.0.1", port: option("--port", 0), maxPayload: 64 * 1024 * 1024 });
let sessions = 0;

wss.on("connection", (ws, request) => {
  const query = new URL(request.url, "http://localhost").searchParams;
  const scenario = query.get("scenario") || "open";
  const eio3 = query.get("eio") === "3";
  const n = Number(query.get("n") || 1);
  const size = Number(query.get("size") || 16);
  const raw = (name, fallback) => (query.has(name) ? query.get(name) : String(fallback));

  const sid = `raw${++sessions}`;
  const fields = [`"sid":"${sid}"`, `"upgrades":[]`, `"pingInterval":${raw("pi", 25000)}`,
                  `"pingTimeout":${raw("pt", 20000)}`];
  if (!eio3) fields.push(`"maxPayload":1000000`);
  ws.send(`0{${fields.join(",")}}`);
  if (eio3) ws.send("40");
  console.log(`session ${sid} ${scenario}`);
  // Engine.IO 4 servers ping; Engine.IO 3 servers wait for the client's pings.
  const interval = Number(raw("pi", 25000));
  if (!eio3 && interval >= 1 && interval <= 60000) {
    const timer = setInterval(() => ws.readyState === ws.OPEN && ws.send("2"), interval);
    ws.on("close", () => clearInterval(timer));
  }
  let clientPinged = false;
  if (eio3 && interval >= 1 && interval <= 60000) {
    const timer = setTimeout(() => clientPinged || ws.terminate(), interval + Number(raw("pt", 20000)) / 2);
    ws.on("close", () => clearTimeout(timer));
  }

  const joined = () => {
    switch (scenario) {
      case "bad-utf8":
        ws.send(Buffer.from([0x34, 0x32, 0xc3, 0x28]), { binary: false });
        break;
      case "big-text":
        ws.send(`42["big","${"x".repeat(Math.max(0, size - 13))}"]`);
        break;
      case "attachments": {
        const placeholders = [];
        for (let i = 0; i < n; i++) placeholders.push(`{"_placeholder":true,"num":${i}}`);
        ws.send(`45${n}-["blobs",${placeholders.join(",")}]`);
        const frame = Buffer.alloc(size, 7);
        for (let i = 0; i < n && ws.readyState === ws.OPEN; i++) ws.send(frame, { binary: true });
        break;
      }
      case "close-1009":
        ws.close(1009, "Max payload size exceeded");
        break;
      case "close-4001":
        ws.close(4001, "go away");
        break;
      case "ping-flood":
        // "flood sent" once the last ping has been handed to the socket.
        for (let i = 0; i < n; i++) ws.send("2", i + 1 === n ? () => console.log("flood sent") : undefined);
        break;
      case "drop":
        ws.terminate();
        break;
    }
  };

  ws.on("message", (data, isBinary) => {
    if (isBinary) return;
    const text = data.toString();
    console.log(`recv ${text}`);
    if (text === "2" && eio3) {
      clientPinged = true;
      ws.send("3");
      return;
    }
    if (text === "3") return;
    if (text.startsWith("40")) {
      if (!eio3) ws.send(`40{"sid":"${sid}-io"}`);
      joined();
      return;
    }
    const m = /^42(\d*)\["echo",(.*)\]$/.exec(text);
    if (m) ws.send(`42["echo",${m[2]}]`);
  });
  if (eio3 && scenario !== "open") joined();
});

wss.on("listening", () => console.log(`listening ${wss.address().port}`));

process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(3), 120000).unref();
