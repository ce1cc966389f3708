#pragma once

// Hands TPrfPlot the classes of its eight popups and TPrfCols its scheme editor; until this
// runs, a picture shows no popup and the colours no editor. The application calls it once
// before it makes its first picture.

void RegisterProfilerPicturePopups();
