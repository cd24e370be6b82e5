// Catalogue collection: a click on the collect button fetches the catalogue
// pages X to Y-1 on a thread of its own and appends a row per pack.
//
// The collection thread reaches the controls only through the main thread's
// queue (ui/ControlAccess.h), so they see its steps in the order it makes
// them: the "开始采集" caption, the reads of the page numbers, each page's
// rows, the summary. It fetches the pages one after another and hands each
// body to the run's matcher (PageMatcher.h), which searches it on a thread of
// its own and hands the page's rows over without waiting for them to be
// added; meanwhile the next page is fetched. A page is matched only whole: a
// busy server's "not now" is asked again after a pause (http/PageFetch.h),
// and a page that still does not come adds no rows and is named in the
// summary (CollectionSummary.h); a page that does not exist (404, 410) adds
// no rows and is not named. Reading the next page number waits for the
// steps queued before it, so a run is never far ahead of the list. Runs
// started by several clicks may overlap; a page's rows are appended, filled
// and counted in g_rowBase as one step on the main thread (AppendPackRows),
// so a row always holds the four cells of one match and g_rowBase counts
// every row.
#pragma once

#include <windows.h>

#include <vector>

#include "catalogue/PageMatcher.h"

// The collection run, as a thread routine; it takes no parameter. A run that
// fails on an exception ends there (exit code 1) without its summary.
DWORD WINAPI CollectCatalogue(void* unused);

// The collect button's handler: starts a run and returns at once.
void StartCollection();

// Queues one step for the main thread that appends a row for each pack in
// order (number, id, name, STATUS_NOT_DOWNLOADED) and counts them in
// g_rowBase; returns at once. Callable from any thread: the run's matcher
// hands its rows here.
void AppendPackRows(std::vector<PackRow> packs);
