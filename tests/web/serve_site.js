// The browser build's folder as scripts/serve-web serves it (the players' server), on a free
// loopback port: { process, port, close }.
'use strict';
const path = require('path');
const { spawn } = require('child_process');

function serve(dir) {
  const script = path.join(__dirname, '..', '..', 'scripts', 'serve-web');
  const server = spawn('python3', [script, '--dir', dir, '--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('serve-web ended with status ' + code + ': ' + out)));
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /on (http:\/\/\S+?):(\d+)\//.exec(out);
      if (m) {
        server.removeAllListeners('exit');
        resolve({ process: server, port: Number(m[2]), close: () => server.kill() });
      }
    });
  });
}

module.exports = { serve };
