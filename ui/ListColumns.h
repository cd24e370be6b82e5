// The columns of the pack list (超级列表框1): each column's index beside its
// header and width. Rows are addressed by 0-based index, cells by (row,
// column).
#pragma once

enum ListColumn : int { COLUMN_NUMBER, COLUMN_PACK_ID, COLUMN_PACK_NAME, COLUMN_STATUS };

struct ColumnHeading {
  ListColumn column;
  const char* header;
  int width;  // pixels
};

inline constexpr ColumnHeading LIST_COLUMNS[] = {
    {COLUMN_NUMBER, "序号", 50},
    {COLUMN_PACK_ID, "编号", 200},
    {COLUMN_PACK_NAME, "标题", 200},
    {COLUMN_STATUS, "状态", 100},
};
