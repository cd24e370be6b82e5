// The columns of the pack list (超级列表框1): each column's index beside its
// header and width, and the texts of its status column. Rows are addressed
// by 0-based index, cells by (row, column). No Windows headers.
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

// The texts of the status column, each the one place it is spelled: a pack
// as collected, its download asked for, a progress report (the percent and
// "%" follow, download/PackTexts.h), its archive in place.
inline constexpr const char* STATUS_NOT_DOWNLOADED = "未下载";
inline constexpr const char* STATUS_DOWNLOADING = "正在下载";
inline constexpr const char* STATUS_PROGRESS_PREFIX = "进度：";
inline constexpr const char* STATUS_COMPLETE = "下载完成";
