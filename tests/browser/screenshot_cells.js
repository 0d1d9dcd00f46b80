// What a screenshot of the page shows in each cell of shellinabox's terminal: the screenshot
// (a PNG, base64) is drawn on a canvas and each cell's pixels are read back. For every cell of
// rows 1 to arguments[1] and columns 1 to arguments[2]: its colours as [r, g, b, count], most
// frequent first (three at most), and for arguments[3]'s probes ([row, column, ink, paper],
// each colour [r, g, b]) the pixel rows and pixel columns of the cell whose every pixel is
// nearer the ink than the paper: the strokes of a glyph that cross the whole cell.
const [png, wantedRows, wantedColumns, probes, done] = arguments;
const terminal = window.shellinabox;
const rowElements = Array.from(document.getElementById('console').children)
                        .slice(-terminal.terminalHeight);
const image = new Image();
image.onload = () => {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, image.width, image.height).data;
  const scale = image.width / window.innerWidth;
  const firstSpan = rowElements[0].firstElementChild;
  const columnWidth = firstSpan.getBoundingClientRect().width / firstSpan.textContent.length;
  const left = firstSpan.getBoundingClientRect().left;
  const box = (row, column) => {
    const rect = rowElements[row - 1].getBoundingClientRect();
    // The pixels wholly inside the cell: a glyph's edge on a fraction of a pixel is blended.
    return {
      x0: Math.ceil((left + (column - 1) * columnWidth) * scale),
      x1: Math.floor((left + column * columnWidth) * scale),
      y0: Math.ceil(rect.top * scale),
      y1: Math.floor(rect.bottom * scale),
    };
  };
  const at = (x, y) => {
    const i = (y * image.width + x) * 4;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  };
  const distance = (a, b) => a.reduce((sum, value, i) => sum + Math.abs(value - b[i]), 0);
  const cells = [];
  for (let row = 1; row <= wantedRows; ++row) {
    const line = [];
    for (let column = 1; column <= wantedColumns; ++column) {
      const { x0, x1, y0, y1 } = box(row, column);
      const counts = new Map();
      for (let y = y0; y < y1; ++y) {
        for (let x = x0; x < x1; ++x) {
          const key = at(x, y).join(',');
          counts.set(key, (counts.get(key) || 0) + 1);
        }
      }
      line.push([...counts.entries()].sort((a, b) => b[1] - a[1]).slice(0, 3)
                    .map(([key, count]) => [...key.split(',').map(Number), count]));
    }
    cells.push(line);
  }
  const probed = probes.map(([row, column, ink, paper]) => {
    const inked = (x, y) => distance(at(x, y), ink) < distance(at(x, y), paper);
    const { x0, x1, y0, y1 } = box(row, column);
    const fullRows = [];
    for (let y = y0; y < y1; ++y) {
      let full = true;
      for (let x = x0; x < x1 && full; ++x) full = inked(x, y);
      if (full) fullRows.push(y);
    }
    const fullColumns = [];
    for (let x = x0; x < x1; ++x) {
      let full = true;
      for (let y = y0; y < y1 && full; ++y) full = inked(x, y);
      if (full) fullColumns.push(x);
    }
    return [fullRows, fullColumns];
  });
  done({cells, probed});
};
image.onerror = () => done({error: 'the screenshot did not load as an image'});
image.src = 'data:image/png;base64,' + png;
