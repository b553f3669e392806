; PLX's installer for 64-bit Windows (NSIS 3). packaging/package.sh passes:
;   VERSION   e.g. 1.0.0        SCR      the release PLX.scr
;   ICON      PLX.ico           LICENSE  the licence text (CRLF)
;   OUTFILE   where setup.exe goes
; Installs PLX.scr into the 64-bit system folder (where Screen Saver Settings lists savers),
; makes it the current screen saver and registers an uninstaller. "/S" runs it silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SETTINGS_KEY "Software\VESK\PLX"

Name "PLX"
OutFile "${OUTFILE}"
; The saver itself goes to $SYSDIR; this folder holds only the uninstaller.
InstallDir "$PROGRAMFILES64\PLX"
BrandingText "PLX ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "PLX"
VIAddVersionKey /LANG=1033 "CompanyName" "VESK"
VIAddVersionKey /LANG=1033 "FileDescription" "PLX ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 VESK"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_INSTFILES
; The finish page opens Screen Saver Settings with PLX selected (ticked by default).
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your PLX settings (number, size and speed of the balls, background colour) are kept unless you tick the box below."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "PLX" SecPLX
  SectionIn RO
  SetRegView 64
  SetOutPath "$SYSDIR"
  File "/oname=PLX.scr" "${SCR}"
  ; The current screen saver, as Screen Saver Settings stores it.
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\PLX.scr"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "PLX screen saver"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "VESK"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$SYSDIR\PLX.scr,0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$SYSDIR" "/M=PLX.scr /S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; What Explorer's right-click "Install" on a .scr runs: selects it and opens the settings.
Function OpenScreenSaverSettings
  ${If} ${FileExists} "$SYSDIR\desk.cpl"
    Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver $SYSDIR\PLX.scr'
  ${EndIf}
FunctionEnd

Section "un.PLX" UnSecPLX
  SectionIn RO
  SetRegView 64
  Delete "$SYSDIR\PLX.scr"
  ; Another saver chosen since stays chosen.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${GetFileName} "$0" $1
  ${If} $1 == "PLX.scr"  ; case-insensitive, like file names
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd

; Off by default, and so never chosen by a silent uninstall.
Section /o "un.Remove my PLX settings" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\VESK"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecPLX} "PLX.scr, its uninstaller and its entry in Apps."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Delete HKEY_CURRENT_USER\Software\VESK\PLX, where PLX keeps its settings."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
