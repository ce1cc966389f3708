#pragma once

// The layout string of an application ("AppConfig"): up to four panes split by bars, any pane
// holding a nested layout. Items, each followed by a comma (the last comma dropped): the pane
// count n, the orientation 0..4, n - 1 bar percentages, n pane keys, then n sub-layouts (empty
// for a leaf; quoted at the outermost level, in parentheses deeper down). Blanks in pane keys
// survive as character 172 while the text is split.
//
// A text is checked whole before anything is built from it.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum TQXSplitterOrientation : uint8_t { spHorzDown, spHorzUp, spVertRight, spVertLeft, spCross };

constexpr int MaxSplitterPanes = 4;
constexpr int MaxLayoutDepth = 8;

struct TLayoutNode;

struct TLayoutPane
{
    QString PaneKey;
    std::unique_ptr<TLayoutNode> Sub;   // a nested layout, or none for a leaf
};

struct TLayoutNode
{
    int Orientation = spVertRight;     // as written, 0..4
    std::vector<int> Percents;         // one per bar: Panes.size() - 1
    std::vector<TLayoutPane> Panes;
};

struct TLayoutParse
{
    // None when the text builds no pane (fewer than four items, or a count of 0).
    std::unique_ptr<TLayoutNode> Tree;
    // Why the text was rejected; empty when it was not.
    QString Error;
    bool Rejected() const { return !Error.isEmpty(); }
};

// Non-numbers read as 0. Rejected: a count outside 0..4, fewer items than the count needs,
// an orientation outside 0..4, a percentage outside 0..100, an unbalanced quote or parenthesis,
// nesting deeper than MaxLayoutDepth.
TLayoutParse ParseLayout(const QString& Text);

// The text of Node; Outermost decides how its sub-layouts are enclosed (quotes at the top,
// parentheses below).
QString BuildLayout(const TLayoutNode& Node, bool Outermost = true);

// Every pair of parentheses at the outermost depth turned into double quotes; false when the
// parentheses do not balance.
bool OuterParensToQuotes(QString& Text);
