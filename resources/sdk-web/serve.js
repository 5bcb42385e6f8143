#!/usr/bin/env node
// Serves this folder on 127.0.0.1 as the SDK's sample web service, the one
// resources/sdk/Merxa.ini names:  node resources/sdk-web/serve.js [port]
// (default 8765). Only files below this folder are served.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = __dirname;
const port = Number(process.argv[2] || 8765);
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
                '.css': 'text/css; charset=utf-8', '.json': 'application/json' };

http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, path.normalize(pathname));
    if (!file.startsWith(root + path.sep) || path.basename(file) === 'serve.js') {
        response.writeHead(403).end();
        return;
    }
    fs.readFile(file, (error, data) => {
        if (error) {
            response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                                  'Cache-Control': 'no-store' });
        response.end(data);
    });
    console.log(request.method + ' ' + request.url);
}).listen(port, '127.0.0.1', () => console.log('SDK sample web service on http://127.0.0.1:' + port + '/'));
