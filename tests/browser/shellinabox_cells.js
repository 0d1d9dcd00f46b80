// The cells shellinabox shows, read from its page: one array a row for the rows of the
// terminal's window (the scroll-back above them left out), each cell as
// [text, foreground, background, bold], the colours as shellinabox numbers them (its classes
// ansiN and bgAnsiN: 0-15, or -1 for its default), a cell past a row's last span as a blank.
const terminal = window.shellinabox;
const rows = Array.from(document.getElementById('console').children)
                 .slice(-terminal.terminalHeight);
const colour = (className, prefix) => {
  const found = new RegExp('(?:^|\\s)' + prefix + '(\\d+)(?:\\s|$)').exec(className);
  return found ? Number(found[1]) : -1;
};
return rows.map(row => {
  const cells = [];
  for (const span of row.children) {
    const foreground = colour(span.className, 'ansi');
    const background = colour(span.className, 'bgAnsi');
    const bold = span.style.fontWeight === 'bold';
    for (const text of span.textContent) cells.push([text, foreground, background, bold]);
  }
  while (cells.length < terminal.terminalWidth) cells.push([' ', -1, -1, false]);
  return cells;
});
