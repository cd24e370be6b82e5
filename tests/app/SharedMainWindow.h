// The one main window that in-process window tests share.
#pragma once

namespace windowtest {

// The first time: readies OLE and the common controls on this thread and
// creates and shows the main window. It is never destroyed, since its
// destruction ends the process; later calls leave it as it is. A window that
// could not be made is a fatal failure of the caller (in SetUpTestSuite: its
// suite's tests do not run), not a test that waits on a window that is not
// there.
void ShowSharedMainWindow();

}  // namespace windowtest
