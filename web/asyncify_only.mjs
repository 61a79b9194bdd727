// Writes the functions Asyncify instruments, one a line, for
// -sASYNCIFY_ONLY=@FILE: main and every function of the game defined in the
// objects whose path matches one of the waiting patterns, as a pattern that
// takes all its overloads. Only patterns that name a function of the linked
// game (a link without Asyncify that keeps the names) are written, so that
// the linker is not told of functions that were inlined or never linked.
//
//   node asyncify_only.mjs OUT NM NAMES.wasm WAITING-REGEX OBJECT...
//
// Rewrites OUT only when the list changed, so that the page is not linked
// again for nothing.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

// The name section's function names of a wasm module.
function functionNames(bytes) {
  const names = [];
  let at = 8;
  const leb = () => {
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = bytes[at++];
      value += (byte & 127) * 2 ** shift;
      shift += 7;
    } while (byte & 128);
    return value;
  };
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 0) {
      const nameLength = leb();
      const section = bytes.toString('utf8', at, at + nameLength);
      at += nameLength;
      while (section === 'name' && at < end) {
        const kind = bytes[at++];
        const partEnd = leb() + at;
        if (kind === 1) {
          for (let count = leb(); count > 0; count--) {
            leb();  // the function's index
            const length = leb();
            names.push(bytes.toString('utf8', at, at + length));
            at += length;
          }
        }
        at = partEnd;
      }
    }
    at = end;
  }
  return names;
}

// A demangled function name as "its qualified name(*)*", which matches
// every overload; null for a template instance whose name starts with its
// return type (std::forward<quandril::Keys&> and the like), which is not
// the game's own. The parameters start at the first "(" outside a
// template's arguments that is not part of "(anonymous namespace)" or of
// an operator's name ("operator()", "operator<").
function overloadPattern(name) {
  let depth = 0;
  for (let i = 0; i < name.length; i++) {
    const c = name[i];
    const operator = /^operator(\(\)|[<>=!+\-*\/%&|^~[\],]*)/.exec(name.slice(i, i + 12));
    if (name.startsWith('(anonymous namespace)', i)) i += '(anonymous namespace)'.length - 1;
    else if (operator) i += operator[0].length - 1;
    else if (c === '<') depth++;
    else if (c === '>') depth--;
    else if (c === ' ' && depth === 0) return null;
    else if (c === '(' && depth === 0) return name.slice(0, i) + '(*)*';
  }
  return null;
}

// Asyncify's patterns: "*" stands for any run of characters.
function patternMatcher(pattern) {
  const source = pattern.split('*').map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('.*');
  return new RegExp(`^${source}$`);
}

function main([out, nm, namesWasm, waiting, ...objects]) {
  const waits = new RegExp(waiting);
  const chosen = objects.filter((o) => waits.test(o));
  if (chosen.length === 0) throw new Error(`no object matches ${waiting}`);
  const listing = execFileSync(nm, ['--demangle', '--defined-only', ...chosen], { encoding: 'utf8', maxBuffer: 1 << 26 });
  const patterns = new Set();
  for (const line of listing.split('\n')) {
    // "<address> <type> <name>": functions (T, t, W, w) of the game.
    const m = /^[0-9a-f]* [TtWw] (quandril::.*)$/.exec(line);
    const pattern = m && overloadPattern(m[1]);
    if (pattern) patterns.add(pattern);
  }
  const linked = functionNames(fs.readFileSync(namesWasm));
  const kept = ['main', ...[...patterns].filter((p) => {
    const re = patternMatcher(p);
    return linked.some((n) => re.test(n));
  }).sort()];
  const text = kept.join('\n') + '\n';
  if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== text) fs.writeFileSync(out, text);
}

main(process.argv.slice(2));
