#pragma once

// The suite-wide colour printing switch: REG_DWORD "UseColorPrinting" under
// HKEY_CURRENT_USER "Software\Halv\HalvNyro\Applications\Login", read by
// every program that prints.

// A text value is on when it is "1" and is left as stored. Otherwise false
// when missing or not four bytes long, and 0 is then written.
bool ReadUseColorPrinting();
void WriteUseColorPrinting(bool on);
