#pragma once

/// The playlist list box `List1`. Rows are counted from 0; row r shows entry r + 1.
/// The box reads each row's text from the playlist on demand (Module1::rowText), so a
/// rebuild costs the same for one row as for ten thousand.
class ListBoxPort {
public:
    virtual ~ListBoxPort() = default;

    /// Drops every row and shows rowCount rows afresh, with no row selected.
    virtual void resetRows(int rowCount) = 0;
    /// The selected row, or -1 when none is selected.
    virtual int selectedRow() const = 0;
    /// Makes row the selected row and shows it highlighted.
    virtual void selectRow(int row) = 0;
    /// Shows row afresh (its mark changed); the rows and the selection stay as they are.
    virtual void updateRow(int /*row*/) {}
    /// Scrolls so that row is the top one in sight, or as near the top as the list's end
    /// allows; the selection stays as it is.
    virtual void showRow(int /*row*/) {}
};
