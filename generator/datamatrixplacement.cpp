/*
 * Works out which codeword bit each module of a Data Matrix mapping matrix carries.
 * dataMatrixPlacement() turns away sizes under 6, then a temporary Placement starts with its
 * modules unplaced and run() sweeps it once, giving the next codeword number to a corner shape or
 * to utah(). Both write their eight bits through module(), which wraps and stores them. Since
 * utah() is called only where isPlaced() is false, the order of the steps decides the numbering.
 */
#include "datamatrixplacement.h"

namespace Zebrant {

namespace {

// Differs from the bit values, which start at 0, and from fixedDark and fixedLight, so isPlaced()
// can tell an empty module.
constexpr int unplaced = -3;

// The placement walks the matrix diagonally and wraps modules that fall
// off one edge onto the opposite one (ISO/IEC 16022, annex F.3).
class Placement
{
public:
    Placement(int rows, int columns)
        : m_rows(rows)
        , m_columns(columns)
        , m_modules(qsizetype(rows) * columns, unplaced)
    {
    }

    QList<int> run();

private:
    bool isPlaced(int row, int column) const { return m_modules[qsizetype(row) * m_columns + column] != unplaced; }
    void module(int row, int column, int codeword, int bit);
    void utah(int row, int column, int codeword);
    void corner1(int codeword);
    void corner2(int codeword);
    void corner3(int codeword);
    void corner4(int codeword);

    int m_rows;
    int m_columns;
    QList<int> m_modules;
};

// bit counts from 1, the most significant, as in the standard's figures.
void Placement::module(int row, int column, int codeword, int bit)
{
    if (row < 0) {
        row += m_rows;
        column += 4 - ((m_rows + 4) % 8);
    }
    // Tested second because the row wrap can push the column below 0. With 10 columns, (2, -2)
    // becomes column 8 and row 2 + 4 - 6 = 0.
    if (column < 0) {
        column += m_columns;
        row += 4 - ((m_columns + 4) % 8);
    }
    // Codeword 2 is stored as 16 for bit 1 up to 23 for bit 8.
    m_modules[qsizetype(row) * m_columns + column] = codeword * 8 + bit - 1;
}

// The usual shape of a codeword's eight modules, its last bit at (row, column).
void Placement::utah(int row, int column, int codeword)
{
    module(row - 2, column - 2, codeword, 1);
    module(row - 2, column - 1, codeword, 2);
    module(row - 1, column - 2, codeword, 3);
    module(row - 1, column - 1, codeword, 4);
    module(row - 1, column, codeword, 5);
    module(row, column - 2, codeword, 6);
    module(row, column - 1, codeword, 7);
    module(row, column, codeword, 8);
}

// The corner shapes name modules inside the matrix, so module() stores them unshifted.
void Placement::corner1(int codeword)
{
    module(m_rows - 1, 0, codeword, 1);
    module(m_rows - 1, 1, codeword, 2);
    module(m_rows - 1, 2, codeword, 3);
    module(0, m_columns - 2, codeword, 4);
    module(0, m_columns - 1, codeword, 5);
    module(1, m_columns - 1, codeword, 6);
    module(2, m_columns - 1, codeword, 7);
    module(3, m_columns - 1, codeword, 8);
}

void Placement::corner2(int codeword)
{
    module(m_rows - 3, 0, codeword, 1);
    module(m_rows - 2, 0, codeword, 2);
    module(m_rows - 1, 0, codeword, 3);
    module(0, m_columns - 4, codeword, 4);
    module(0, m_columns - 3, codeword, 5);
    module(0, m_columns - 2, codeword, 6);
    module(0, m_columns - 1, codeword, 7);
    module(1, m_columns - 1, codeword, 8);
}

void Placement::corner3(int codeword)
{
    module(m_rows - 3, 0, codeword, 1);
    module(m_rows - 2, 0, codeword, 2);
    module(m_rows - 1, 0, codeword, 3);
    module(0, m_columns - 2, codeword, 4);
    module(0, m_columns - 1, codeword, 5);
    module(1, m_columns - 1, codeword, 6);
    module(2, m_columns - 1, codeword, 7);
    module(3, m_columns - 1, codeword, 8);
}

void Placement::corner4(int codeword)
{
    module(m_rows - 1, 0, codeword, 1);
    module(m_rows - 1, m_columns - 1, codeword, 2);
    module(0, m_columns - 3, codeword, 3);
    module(0, m_columns - 2, codeword, 4);
    module(0, m_columns - 1, codeword, 5);
    module(1, m_columns - 3, codeword, 6);
    module(1, m_columns - 2, codeword, 7);
    module(1, m_columns - 1, codeword, 8);
}

QList<int> Placement::run()
{
    int codeword = 0;
    int row = 4;
    int column = 0;
    do {
        // The corner cases come first, where the sweep would begin outside.
        if (row == m_rows && column == 0)
            corner1(codeword++);
        // The column tests exclude each other: 10 columns can take corner2, 12 columns corner3 and
        // 8 columns corner4.
        if (row == m_rows - 2 && column == 0 && m_columns % 4 != 0)
            corner2(codeword++);
        if (row == m_rows - 2 && column == 0 && m_columns % 8 == 4)
            corner3(codeword++);
        if (row == m_rows + 4 && column == 2 && m_columns % 8 == 0)
            corner4(codeword++);
        // Up and to the right,
        do {
            // A pass may start below the matrix or left of it, which the loop condition does not
            // catch; testing this first keeps isPlaced() in range.
            if (row < m_rows && column >= 0 && !isPlaced(row, column))
                utah(row, column, codeword++);
            row -= 2;
            column += 2;
        } while (row >= 0 && column < m_columns);
        // In a 10 × 10 matrix the first pass visits (4, 0), (2, 2) and (0, 4) and stops at (-2,
        // 6). This step gives (-1, 9), so the way down first lands inside at (1, 7).
        row += 1;
        column += 3;
        // then down and to the left.
        do {
            if (row >= 0 && column < m_columns && !isPlaced(row, column))
                utah(row, column, codeword++);
            row += 2;
            column -= 2;
        } while (row < m_rows && column >= 0);
        row += 3;
        column += 1;
    } while (row < m_rows || column < m_columns);

    // Sizes whose modules outnumber the codeword bits by four fill the lower
    // right corner with a fixed pattern.
    const qsizetype last = qsizetype(m_rows) * m_columns - 1;
    // In a 10 × 10 matrix 12 codewords fill 96 of 100 modules, which leaves indexes 99, 98, 89 and
    // 88.
    if (m_modules[last] == unplaced) {
        m_modules[last] = DataMatrixModule::fixedDark;
        m_modules[last - 1] = DataMatrixModule::fixedLight;
        m_modules[last - m_columns] = DataMatrixModule::fixedLight;
        m_modules[last - m_columns - 1] = DataMatrixModule::fixedDark;
    }
    return m_modules;
}

} // namespace

QList<int> dataMatrixPlacement(int rows, int columns)
{
    // Callers see an empty list here, not a partial placement.
    if (rows < 6 || columns < 6)
        return {};
    return Placement(rows, columns).run();
}

} // namespace Zebrant
