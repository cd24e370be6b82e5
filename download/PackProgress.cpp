#include "download/PackProgress.h"

#include "download/KeepAwake.h"
#include "download/PackTexts.h"
#include "download/TaskbarProgress.h"
#include "ui/ControlAccess.h"
#include "ui/ListColumns.h"
#include "ui/MainControls.h"

namespace {

void TellOfReport(bool ended) noexcept {
  TaskbarTransferReported();
  if (ended) KeepAwakeTransferEnded();
}

}  // namespace

std::int32_t ReportPackProgress(int row, std::int32_t total, std::int32_t done, std::int32_t percent,
                                std::int32_t) {
  HWND list = ui::Controls().超级列表框1;
  controls::SetCellText(list, row, COLUMN_STATUS, download::ProgressText(percent));
  if (download::IsCompletionReport(total, done, percent))
    controls::SetCellText(list, row, COLUMN_STATUS, STATUS_COMPLETE);
  return 1;
}

ProgressCallback BindPackProgress(int row, PackTicket& ticket) {
  const ProgressCallback callback = BindTransferSlot(row, ticket, &ReportPackProgress, &TellOfReport);
  // A transfer about to start keeps the system awake, whatever started it.
  if (callback) KeepAwakeRefresh();
  return callback;
}

void UnbindPackProgress(const PackTicket& ticket) {
  UnbindTransferSlot(ticket);
  KeepAwakeRefresh();
}
