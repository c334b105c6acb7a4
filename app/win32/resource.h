#pragma once
// Identifiers of the program's resources (Tarnel_DozeDodur.rc).
#define IDI_PROGRAM 1
#define IDR_LOGO 100
#define IDD_SELECT_PORT 200
#define IDC_PORTS_COMBO 201
