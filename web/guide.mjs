// The investors guide as a web page beside the game, made at build time:
//   node web/guide.mjs docs/investors-guide.md build-web/guide.html
// Knows the Markdown the guide is written in: headings, paragraphs, lists,
// tables, fenced code, and inline code, bold, italics and links.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

export function inline(text) {
  // Code spans are set aside first, so that nothing inside them is read as
  // markup, and put back last (bold may run around them).
  const spans = [];
  const marked = text.replace(/`([^`]*)`/g, (_, code) => `\u0000${spans.push(code) - 1}\u0000`);
  return escape(marked)
    .replace(/\[([^\]]+)\]\(([^)\s]+)\)/g, (_, label, href) => `<a href="${href}">${label}</a>`)
    .replace(/\*\*(.+?)\*\*/g, '<strong>$1</strong>')
    .replace(/(^|[^*\w])\*([^*\s](?:[^*]*[^*\s])?)\*(?![*\w])/g, '$1<em>$2</em>')
    .replace(/\u0000(\d+)\u0000/g, (_, n) => '<code>' + escape(spans[Number(n)]) + '</code>');
}

const slug = (text) => text.toLowerCase().replace(/<[^>]+>/g, '').replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');

function tableRow(line, cell) {
  const cells = line.trim().replace(/^\||\|$/g, '').split('|');
  return '<tr>' + cells.map((c) => `<${cell}>${inline(c.trim())}</${cell}>`).join('') + '</tr>';
}

export function markdownToHtml(markdown) {
  const lines = markdown.replace(/\r\n/g, '\n').split('\n');
  const out = [];
  let i = 0;
  const blank = (line) => line.trim() === '';
  while (i < lines.length) {
    const line = lines[i];
    if (blank(line)) {
      i++;
    } else if (line.startsWith('```')) {
      const code = [];
      for (i++; i < lines.length && !lines[i].startsWith('```'); i++) code.push(lines[i]);
      i++;
      out.push('<pre><code>' + escape(code.join('\n')) + '</code></pre>');
    } else if (/^#{1,6} /.test(line)) {
      const level = line.indexOf(' ');
      const text = inline(line.slice(level + 1).trim());
      out.push(`<h${level} id="${slug(text)}">${text}</h${level}>`);
      i++;
    } else if (line.startsWith('|')) {
      const rows = [];
      for (; i < lines.length && lines[i].startsWith('|'); i++) rows.push(lines[i]);
      const body = rows.slice(2).map((r) => tableRow(r, 'td'));
      out.push('<table><thead>' + tableRow(rows[0], 'th') + '</thead><tbody>' + body.join('') + '</tbody></table>');
    } else if (/^(- |\d+\. )/.test(line)) {
      const ordered = !line.startsWith('- ');
      const items = [];
      while (i < lines.length && /^(- |\d+\. )/.test(lines[i])) {
        const item = [lines[i].replace(/^(- |\d+\. )/, '')];
        // The item goes on over the lines indented under it.
        for (i++; i < lines.length && /^ {2,}\S/.test(lines[i]); i++) item.push(lines[i].trim());
        items.push('<li>' + inline(item.join(' ')) + '</li>');
      }
      const tag = ordered ? 'ol' : 'ul';
      out.push(`<${tag}>` + items.join('') + `</${tag}>`);
    } else {
      const paragraph = [];
      for (; i < lines.length && !blank(lines[i]) && !/^(#{1,6} |```|\||- |\d+\. )/.test(lines[i]); i++) {
        paragraph.push(lines[i].trim());
      }
      out.push('<p>' + inline(paragraph.join(' ')) + '</p>');
    }
  }
  return out.join('\n');
}

export function guidePage(markdown) {
  const title = (markdown.match(/^# (.+)$/m) || [null, 'The investors guide'])[1];
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(title)}</title>
<link rel="icon" href="data:,">
<style>
  body { max-width: 46em; margin: 0 auto; padding: 1em 1.5em 3em; line-height: 1.45;
         font-family: "DejaVu Sans", "Liberation Sans", sans-serif; background: #fdfdf8; color: #1b1b1b; }
  code, pre { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 0.92em; }
  pre { background: #0000aa; color: #fff; padding: 0.8em 1em; overflow-x: auto; }
  table { border-collapse: collapse; margin: 0.8em 0; }
  th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; }
  th { background: #eee; }
  nav { margin-bottom: 1em; }
</style>
</head>
<body>
<nav><a href="index.html">Back to the game</a></nav>
${markdownToHtml(markdown)}
</body>
</html>
`;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) {
    console.error('usage: node guide.mjs GUIDE.md OUTPUT.html');
    process.exit(2);
  }
  fs.writeFileSync(output, guidePage(fs.readFileSync(input, 'utf8')));
}
