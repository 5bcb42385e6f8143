// Loopback Socket.IO server for the client tests and the benchmark.
//
//   node server.js [--port N] [--ping-interval ms] [--ping-timeout ms]
//                  [--max-http-buffer bytes] [--trace]
//
// Listens on 127.0.0.1 (port 0 picks a free one), accepts Engine.IO 4 and 3
// clients, prints "listening <port>" once ready and, with --trace, one line
// "recv <nsp> <packet>" per Socket.IO packet a client sends. It exits when
// its standard input closes, so a test that dies takes it along.
"use strict";
const http = require("http");
const { Server } = require("socket.io");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? Number(args[i + 1]) : fallback;
};
const trace = args.includes("--trace");

const httpServer = http.createServer();
const io = new Server(httpServer, {
  allowEIO3: true,
  pingInterval: option("--ping-interval", 25000),
  pingTimeout: option("--ping-timeout", 20000),
  maxHttpBufferSize: option("--max-http-buffer", 1e7),
});

if (trace) {
  io.engine.on("connection", (raw) => {
    raw.on("packet", (packet) => {
      if (packet.type === "message")
        console.log(`recv ${typeof packet.data === "string" ? packet.data : "<binary " + packet.data.length + ">"}`);
      else if (packet.type === "ping" || packet.type === "pong")
        console.log(`recv engine ${packet.type}`);
    });
  });
}

const kinds = () => [
  "text", 42, -7, 2.5, true, false, null,
  [1, "two", [3]], { nested: { list: [1, 2], flag: false } },
  Buffer.from([0, 1, 2, 255]),
];

function serve(socket) {
  socket.emit("welcome", {
    nsp: socket.nsp.name,
    auth: socket.handshake.auth,
    query: socket.handshake.query,
    header: socket.handshake.headers["x-quillmap"] || null,
  });

  socket.on("echo", (...items) => socket.emit("echo", ...items));
  socket.on("ack", (...items) => {
    const ack = items.pop();
    if (typeof ack === "function") ack(...items);
  });
  socket.on("never-ack", () => {});
  socket.on("send-kinds", () => socket.emit("kinds", ...kinds()));
  socket.on("send-named", (name, ...items) => socket.emit(name, ...items));
  socket.on("send-empty", () => socket.emit("empty"));
  socket.on("ask-client", (question) => {
    socket.timeout(3000).emit("question", question, (err, answer) => {
      socket.emit("answer", err ? "timeout" : answer);
    });
  });
  socket.on("burst", (count) => {
    for (let i = 0; i < count; i++) socket.emit("tick", i);
  });
  socket.on("count-start", () => { socket.data.count = 0; });
  socket.on("count", () => { socket.data.count = (socket.data.count || 0) + 1; });
  socket.on("count-end", (ack) => ack(socket.data.count || 0));
  socket.on("kick", () => socket.disconnect());
  // Three packets no client should accept: bad JSON, an unknown type, and
  // a binary packet whose attachment count does not match.
  socket.on("send-garbage", () => {
    socket.conn.write('2["x"');
    socket.conn.write("9[]");
    socket.conn.write('52-["x",{"_placeholder":true,"num":0}]');
  });
  socket.on("close-me", () => socket.disconnect(true));
  // Ends the Engine.IO connection without a Socket.IO DISCONNECT first.
  socket.on("close-transport", () => socket.conn.close());
}

io.on("connection", serve);
io.of("/chat").on("connection", serve);
const guarded = io.of("/private");
guarded.use((socket, next) => {
  const token = (socket.handshake.auth && socket.handshake.auth.token) || socket.handshake.query.token;
  if (token === "secret") next();
  else next(new Error("not authorized"));
});
guarded.on("connection", serve);

httpServer.listen(option("--port", 0), "127.0.0.1", () => {
  console.log(`listening ${httpServer.address().port}`);
});

process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
// Never outlive a stuck test by much.
setTimeout(() => process.exit(3), option("--lifetime", 300000)).unref();
