// Identifiers of the program's resources: templates, controls, icons and strings.
#pragma once

inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDS_ABOUTBOX = 101;
inline constexpr unsigned IDS_DIAGNOSE = 102;
inline constexpr unsigned IDD_PONDWICK_DIALOG = 102;
// The extras' boxes.
inline constexpr unsigned IDD_BLOCKED_DEVICES = 110;
inline constexpr unsigned IDD_DEVICE_HISTORY = 111;
inline constexpr unsigned IDD_QR_CODE = 112;
inline constexpr unsigned IDD_RENAME_DEVICE = 113;
inline constexpr unsigned IDR_MAINFRAME = 128;
inline constexpr unsigned IDI_REFRESH = 137;

inline constexpr int IDC_EDIT_SSID = 1000;
inline constexpr int IDC_EDIT_KEY = 1001;
inline constexpr int IDC_LINK_SHOW_PASSWORD = 1002;
inline constexpr int IDC_LINK_CLEAR_FIELDS = 1003;
inline constexpr int IDC_COMBO_SOURCE = 1004;
inline constexpr int IDC_BTN_REFRESH = 1005;
inline constexpr int IDC_EDIT_MAX_CLIENTS = 1006;
inline constexpr int IDC_SPIN_MAX_CLIENTS = 1007;
inline constexpr int IDC_BTN_START = 1008;
inline constexpr int IDC_BTN_STOP = 1009;
inline constexpr int IDC_LIST_CLIENTS = 1010;
inline constexpr int IDC_STATIC_ON_OFF = 1011;
inline constexpr int IDC_STATIC_STATUS = 1012;

// Controls of the extras' boxes.
inline constexpr int IDC_LIST_DEVICES = 1100;
inline constexpr int IDC_BTN_UNBLOCK = 1101;
inline constexpr int IDC_BTN_RENAME = 1102;
inline constexpr int IDC_BTN_FORGET = 1103;
inline constexpr int IDC_BTN_CLEAR = 1104;
inline constexpr int IDC_STATIC_QR = 1105;
inline constexpr int IDC_STATIC_QR_TEXT = 1106;
inline constexpr int IDC_EDIT_LABEL = 1107;

// The About item of the window menu.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// The item of the window menu that shows the diagnosis box.
inline constexpr unsigned IDM_DIAGNOSE = 0x0020;
// The extras' items of the window menu.
inline constexpr unsigned IDM_BLOCKED_DEVICES = 0x0030;
inline constexpr unsigned IDM_HISTORY = 0x0040;
inline constexpr unsigned IDM_NEW_DEVICE_ALERTS = 0x0050;
inline constexpr unsigned IDM_CLOSE_TO_TRAY = 0x0060;
