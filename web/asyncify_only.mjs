// Writes the functions Asyncify instruments, one a line, for
// -sASYNCIFY_ONLY=@FILE: main, the bodies the optimiser shares between
// similar functions, and every function of the game defined in the objects
// whose path matches one of the waiting patterns, as a pattern that takes
// all its overloads. Only patterns that name a function of the linked
// game (a link without Asyncify that keeps the names) are written, so that
// the linker is not told of functions that were inlined or never linked.
//
//   node asyncify_only.mjs OUT NM WASM-DIS NAMES.wasm WAITING-REGEX OBJECT...
//
// Rewrites OUT only when the list changed, so that the page is not linked
// again for nothing.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

// The functions of a wasm module as wasm-dis prints it (with the names of
// its name section): each one's name and the names of those it calls.
function functionCalls(text) {
  const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const calls = new Map();
  for (const part of text.split('\n (func $').slice(1)) {
    const name = unescape(part.slice(0, part.search(/[\s)]/)));
    const callees = new Set();
    for (const m of part.matchAll(/\(call \$([^\s)]+)/g)) callees.add(unescape(m[1]));
    calls.set(name, callees);
  }
  return calls;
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

function main([out, nm, wasmDis, namesWasm, waiting, ...objects]) {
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
  const calls = functionCalls(execFileSync(wasmDis, [namesWasm], { encoding: 'utf8', maxBuffer: 1 << 28 }));
  const linked = [...calls.keys()];
  const kept = [...patterns].filter((p) => {
    const re = patternMatcher(p);
    return linked.some((n) => re.test(n));
  }).sort();
  // -Oz merges functions alike in all but a constant or a callee into one
  // body that each of them calls, named "byn$mgfn-shared$" and the first
  // one's name: such a body does what its callers do, waits included.
  const keptMatchers = kept.map(patternMatcher);
  const instrumented = new Set(linked.filter((n) => n === 'main' || keptMatchers.some((re) => re.test(n))));
  const shared = [];
  for (let grew = true; grew;) {
    grew = false;
    for (const name of [...instrumented]) {
      for (const callee of calls.get(name) || []) {
        if (callee.startsWith('byn$mgfn-shared$') && !instrumented.has(callee)) {
          instrumented.add(callee);
          shared.push(callee);
          grew = true;
        }
      }
    }
  }
  const text = ['main', ...shared.sort(), ...kept].join('\n') + '\n';
  if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== text) fs.writeFileSync(out, text);
}

main(process.argv.slice(2));
