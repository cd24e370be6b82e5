// Control identifiers of the two windows, named as the windows name them.
#pragma once

enum ControlId : int {
  // MainWindow
  ID_超级列表框1 = 1001,
  ID_分组框1 = 1002,
  ID_标签1 = 1003,
  ID_单选框电信 = 1004,
  ID_单选框联通 = 1005,
  ID_组合框1 = 1006,
  ID_组合框2 = 1007,
  ID_按钮1 = 1008,
  ID_标签2 = 1009,
  ID_按钮3 = 1010,
  ID_按钮5 = 1011,
  ID_按钮4 = 1012,
  ID_图片框1 = 1013,
  // 主菜单 items
  ID_下载单个 = 2001,
  ID_退出 = 2002,
  ID_打开网页 = 2003,
  // AboutWindow
  ID_关于图片框1 = 3001,
  ID_关于标签1 = 3002,
};
