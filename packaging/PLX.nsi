; PLX's installer for 64-bit Windows (NSIS 3). packaging/package.sh passes:
;   VERSION   e.g. 1.0.0        SCR      the release PLX.scr
;   SCR_KB    its size in KB    ICON     PLX.ico
;   LICENSE   the licence text (CRLF)    OUTFILE  where setup.exe goes
;
; Two ways to install, chosen on a page or on the command line:
;   for everyone  (/ALLUSERS; needs administrator rights): PLX.scr into the 64-bit system folder,
;                 where Screen Saver Settings lists it for every user; the uninstaller in
;                 Program Files\PLX, registered under HKLM;
;   only for me   (/CURRENTUSER; no administrator rights): PLX.scr and the uninstaller in the
;                 user's own programs folder (%LOCALAPPDATA%\Programs\PLX), registered under HKCU.
; Either way PLX becomes the screen saver of the account that started the installer (SCRNSAVE.EXE,
; and screen saving turned on through SystemParametersInfo, so that the running session knows):
; for everyone only when that account is the one that gave the administrator rights. How screen
; saving was set before PLX is kept in the install's entry, and the uninstaller that sets the
; saver back to none puts it back. Only for me adds two Start-menu items, "PLX screen saver" and
; "PLX settings", since Screen Saver Settings lists a saver outside the system folders only while
; it is the current one. "/S" installs silently,
; for everyone unless /CURRENTUSER is given. The installer runs without elevation and starts
; itself again elevated (/ELEVATED, internal) when "for everyone" needs it.
;
; A running PLX.scr is ended before its file is replaced or deleted (after asking, unless
; silent). A file that still cannot be replaced or deleted fails the run with nothing changed,
; or, for everyone, is replaced or deleted when Windows restarts (the finish page says so; a
; silent run then exits with 3010).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PLX"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SETTINGS_KEY "Software\VESK\PLX"
!define ERROR_ELEVATION_REQUIRED 740
!define ERROR_SUCCESS_REBOOT_REQUIRED 3010
; SystemParametersInfo
!define SPI_GETSCREENSAVETIMEOUT 0x000E
!define SPI_SETSCREENSAVEACTIVE 0x0011
!define SPIF_UPDATE_AND_SEND 3  ; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE
; In the install's entry: ScreenSaveActive as it was before PLX ("0", "1", or "" when it was not
; set), and the account it belongs to.
!define BEFORE_VALUE "PLXScreenSaveActiveBefore"
!define BEFORE_ACCOUNT "PLXScreenSaveAccount"
!define LINK_SAVER "PLX screen saver.lnk"
!define LINK_SETTINGS "PLX settings.lnk"

Name "PLX"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\PLX"
BrandingText "PLX ${VERSION}"
; No page shows space; the mode page says what the files take.
SpaceTexts none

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
!include "nsDialogs.nsh"

Var AllUsers      ; 1: for everyone, 0: only for me
Var ModeGiven     ; 1: /ALLUSERS or /CURRENTUSER chose it
Var Elevated      ; 1: this process has administrator rights
Var Relaunched    ; 1: started again elevated by a first, unelevated run
Var SameAccount   ; 1: this process runs as the account logged on to the session
Var Account       ; DOMAIN\user of this process
Var SaverOn       ; 1: screen saving was turned on
Var WaitMinutes   ; the screen saver's wait, in minutes (0: unknown)
Var ScrDir        ; where PLX.scr goes
Var ScrPath
Var SetSaver      ; 1: SCRNSAVE.EXE was set to PLX
Var AtRestart     ; 1: the file is replaced or deleted when Windows restarts
Var FinishText
Var UnTop
Var RadioAll
Var RadioMe

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TITLE "Welcome to PLX ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "PLX is a screen saver you can play with. Rings drift across the screen and bounce off its edges and off each other. Drag with the left mouse button around rings to make them vanish; pull back with the right button and let go to fling a new one. A double-click ends it.$\r$\n$\r$\nSetup installs PLX and makes it your screen saver in place of the one you have now, with screen saving turned on. (When another account's password gives the rights to install it for everyone, you pick PLX yourself afterwards.) You can choose another saver at any time in Screen Saver Settings.$\r$\n$\r$\nClick Next to continue."
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_WELCOME
; The MIT licence sets no condition on using PLX: an information page with Next, not an
; agreement.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "PLX is free software under the MIT licence."
!define MUI_LICENSEPAGE_TEXT_TOP "Press Page Down to see the rest of the licence."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licence sets no condition on using PLX. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_INSTFILES
; The finish page says what was done, and opens Screen Saver Settings with PLX selected (ticked
; by default) when PLX became this account's screen saver.
!define MUI_FINISHPAGE_TITLE "PLX is installed"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$UnTop"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Folder:"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ConfirmPageShow
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your PLX settings (number, size and speed of the rings, background colour) are kept unless you tick the box below."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ComponentsPageShow
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---- Shared by the installer and the uninstaller ("un." versions) ----------------------------

!macro PLX_SHARED UN
; Sets $Elevated: 1 when this process's token is elevated (has administrator rights), else 0.
Function ${UN}FindElevation
  Push $0
  Push $1
  Push $2
  StrCpy $Elevated 0
  StrCpy $2 0
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r2, i 4, *i .r0) i .r0'
    ${If} $0 <> 0
    ${AndIf} $2 <> 0
      StrCpy $Elevated 1
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Sets $Account to DOMAIN\user of this process's token ("" when it cannot be read).
Function ${UN}FindAccountName
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $Account ""
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r0'
  ${If} $0 <> 0
    System::Alloc 1024
    Pop $2
    System::Call 'advapi32::GetTokenInformation(p r1, i 1, p r2, i 1024, *i .r0) i .r0'
    ${If} $0 <> 0
      System::Call '*$2(p .r3)'
      System::Call 'advapi32::LookupAccountSidW(p 0, p r3, w .r4, *i ${NSIS_MAX_STRLEN}, w .r5, *i ${NSIS_MAX_STRLEN}, *i .r0) i .r0'
      ${If} $0 <> 0
        StrCpy $Account "$5\$4"
      ${EndIf}
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Turns screen saving on ($0 = 1) or off ($0 = 0) as Screen Saver Settings does: stored for this
; account and told to the running session. $0 becomes 1 on success, else 0.
Function ${UN}SetScreenSaving
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i r0, p 0, i ${SPIF_UPDATE_AND_SEND}) i .r0'
  ${If} $0 <> 0
    StrCpy $0 1
  ${EndIf}
FunctionEnd

; Breaks the path $R2 before its separators ("\") where one line of the text control $R1 (its
; width in its font, less room for a following comma or full stop) cannot hold it, so that the
; control wraps a path only there. A path that fits stays as it is.
Function ${UN}FitPath
  Push $R3
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  System::Call '*(i 0, i 0, i 0, i 0) p .r9'
  System::Call 'user32::GetClientRect(p R1, p r9)'
  System::Call '*$9(i, i, i .r8, i)'
  System::Call 'user32::GetDC(p R1) p .r7'
  SendMessage $R1 ${WM_GETFONT} 0 0 $6
  System::Call 'gdi32::SelectObject(p r7, p r6) p .r6'
  System::Call 'gdi32::GetTextExtentPoint32W(p r7, w "M.", i 2, p r9)'
  System::Call '*$9(i .r5, i)'
  IntOp $8 $8 - $5
  StrCpy $0 ""  ; the lines done
  StrCpy $1 ""  ; the line being filled
  StrCpy $2 0   ; where the next piece starts
  StrLen $3 $R2
  ${DoWhile} $2 < $3
    ; The next piece: from $2 up to the next separator.
    IntOp $4 $2 + 1
    ${DoWhile} $4 < $3
      StrCpy $5 $R2 1 $4
      ${If} $5 == "\"
        ${Break}
      ${EndIf}
      IntOp $4 $4 + 1
    ${Loop}
    IntOp $5 $4 - $2
    StrCpy $R3 $R2 $5 $2
    StrCpy $2 $4
    ${If} $1 == ""
      StrCpy $1 $R3
    ${Else}
      StrCpy $4 "$1$R3"
      StrLen $5 $4
      System::Call 'gdi32::GetTextExtentPoint32W(p r7, w r4, i r5, p r9)'
      System::Call '*$9(i .r5, i)'
      ${If} $5 > $8
        StrCpy $0 "$0$1$\r$\n"
        StrCpy $1 $R3
      ${Else}
        StrCpy $1 $4
      ${EndIf}
    ${EndIf}
  ${Loop}
  StrCpy $R2 "$0$1"
  System::Call 'gdi32::SelectObject(p r7, p r6)'
  System::Call 'user32::ReleaseDC(p R1, p r7)'
  System::Free $9
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
  Pop $R3
FunctionEnd

!if "${UN}" == ""
; Sets $SameAccount: 1 when this process runs as the account logged on to its session (the
; one that started the installer), 0 when another account gave the administrator rights.
Function ${UN}FindAccount
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $SameAccount 0
  Call ${UN}FindAccountName
  StrCpy $4 $Account
  ; The session's user.
  StrCpy $5 ""
  StrCpy $3 ""
  System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 5, *p .r1, *i .r2) i .r0'
  ${If} $0 <> 0
    System::Call '*$1(&w${NSIS_MAX_STRLEN} .r5)'
    System::Call 'wtsapi32::WTSFreeMemory(p r1)'
  ${EndIf}
  System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 7, *p .r1, *i .r2) i .r0'
  ${If} $0 <> 0
    System::Call '*$1(&w${NSIS_MAX_STRLEN} .r3)'
    System::Call 'wtsapi32::WTSFreeMemory(p r1)'
  ${EndIf}
  ${If} $4 != ""
  ${AndIf} $5 != ""
  ${AndIf} $4 == "$3\$5"  ; names compare without case
    StrCpy $SameAccount 1
  ${EndIf}
  DetailPrint "Account: $4; session: $3\$5"
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!endif

; Starts this program again elevated ("runas") with the parameters in $0 and waits for it.
; $0 becomes its exit code, or "" when it did not start (rights refused).
Function ${UN}RunElevated
  Push $1
  Push $2
  Push $3
  ; SHELLEXECUTEINFOW (x64): SEE_MASK_NOCLOSEPROCESS, verb, file, parameters, SW_SHOWNORMAL.
  System::Call '*(i 112, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w r0, p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r1'
  System::Call 'shell32::ShellExecuteExW(p r1) i .r2'
  StrCpy $0 ""
  ${If} $2 <> 0
    System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r3)'
    ${If} $3 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
      System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
  ${EndIf}
  System::Free $1
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Counts the running processes whose program is the file $R9 into $R7; with $R8 = 1 it also
; ends each of them (waiting up to 5 s for each to go).
Function ${UN}PLXProcesses
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  StrCpy $R7 0
  System::Alloc 16384
  Pop $R0
  System::Call 'kernel32::K32EnumProcesses(p R0, i 16384, *i .R1) i .R2'
  ${If} $R2 <> 0
    IntOp $R1 $R1 / 4
    StrCpy $R3 0
    ${DoWhile} $R3 < $R1
      IntOp $R4 $R3 * 4
      IntPtrOp $R5 $R0 + $R4
      System::Call '*$R5(i .R6)'
      ; PROCESS_QUERY_LIMITED_INFORMATION
      System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i R6) p .R5'
      ${If} $R5 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p R5, i 0, w .R4, *i ${NSIS_MAX_STRLEN}) i .R2'
        System::Call 'kernel32::CloseHandle(p R5)'
        ${If} $R2 <> 0
        ${AndIf} $R4 == $R9  ; file names compare without case
          IntOp $R7 $R7 + 1
          ${If} $R8 = 1
            ; Asked to close first (WM_CLOSE to each of its top-level windows), so that it
            ; ends as it does itself (an options dialog gives its owner back); ended by force
            ; when it is still there after 2 s.
            StrCpy $R2 0
            ${Do}
              System::Call 'user32::FindWindowExW(p 0, p R2, p 0, p 0) p .R2'
              ${If} $R2 P= 0
                ${Break}
              ${EndIf}
              System::Call 'user32::GetWindowThreadProcessId(p R2, *i .R4) i'
              ${If} $R4 = $R6
                System::Call 'user32::PostMessageW(p R2, i 0x10, p 0, p 0)'
              ${EndIf}
            ${Loop}
            ; PROCESS_TERMINATE | SYNCHRONIZE
            System::Call 'kernel32::OpenProcess(i 0x100001, i 0, i R6) p .R5'
            ${If} $R5 P<> 0
              System::Call 'kernel32::WaitForSingleObject(p R5, i 2000) i .R2'
              ${If} $R2 <> 0
                System::Call 'kernel32::TerminateProcess(p R5, i 1)'
                System::Call 'kernel32::WaitForSingleObject(p R5, i 5000)'
              ${EndIf}
              System::Call 'kernel32::CloseHandle(p R5)'
            ${EndIf}
          ${EndIf}
        ${EndIf}
      ${EndIf}
      IntOp $R3 $R3 + 1
    ${Loop}
  ${EndIf}
  System::Free $R0
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Ends a running PLX.scr ($R9) after asking (silently without). $R6: "ok", or "cancel" when
; the user chose to stop.
Function ${UN}EndRunningPLX
  StrCpy $R6 ok
  StrCpy $R8 0
  Call ${UN}PLXProcesses
  IntCmp $R7 0 done
  MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "PLX is running (the screen saver or its options), from $R9.$\r$\n$\r$\nOK ends PLX and goes on. Cancel stops here, and nothing is changed." /SD IDOK IDOK end
  StrCpy $R6 cancel
  Goto done
end:
  StrCpy $R8 1
  Call ${UN}PLXProcesses
  DetailPrint "Ended the running PLX."
done:
FunctionEnd

; $ScrDir, $ScrPath and the shell context ($INSTDIR, SHCTX) for the chosen mode.
Function ${UN}SetModeDirs
  ${If} $AllUsers = 1
    SetShellVarContext all
    StrCpy $ScrDir "$SYSDIR"
  ${Else}
    SetShellVarContext current
    StrCpy $ScrDir "$LOCALAPPDATA\Programs\PLX"
  ${EndIf}
  StrCpy $ScrPath "$ScrDir\PLX.scr"
FunctionEnd
!macroend

!insertmacro PLX_SHARED ""
!insertmacro PLX_SHARED "un."

; ---- Installer --------------------------------------------------------------------------------

Function .onInit
  SetRegView 64
  Call FindElevation
  StrCpy $Relaunched 0
  StrCpy $ModeGiven 0
  StrCpy $AllUsers 1
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ELEVATED" $1
  ${IfNot} ${Errors}
    StrCpy $Relaunched 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $ModeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/CURRENTUSER" $1
  ${IfNot} ${Errors}
    ${If} $ModeGiven = 1
      MessageBox MB_OK|MB_ICONSTOP "Give either /ALLUSERS or /CURRENTUSER, not both." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $ModeGiven 1
    StrCpy $AllUsers 0
  ${EndIf}
  ; Without a choice on the command line, a silent run installs for everyone; the page starts
  ; on "for everyone" when the rights are already there, else on "only for me".
  ${If} $ModeGiven = 0
  ${AndIfNot} ${Silent}
    StrCpy $AllUsers $Elevated
  ${EndIf}
  ${If} $ModeGiven = 1
  ${AndIf} $AllUsers = 1
  ${AndIf} $Elevated = 0
    ${If} ${Silent}
      StrCpy $0 "/S /ALLUSERS /ELEVATED"
    ${Else}
      StrCpy $0 "/ALLUSERS"
    ${EndIf}
    Call RunElevated
    ${If} $0 == ""
      MessageBox MB_OK|MB_ICONSTOP "Installing PLX for everyone needs administrator rights." /SD IDOK
      StrCpy $0 ${ERROR_ELEVATION_REQUIRED}
    ${EndIf}
    SetErrorLevel $0
    Quit
  ${EndIf}
  ${If} $ModeGiven = 0
  ${AndIf} ${Silent}
  ${AndIf} $Elevated = 0
    StrCpy $0 "/S /ALLUSERS /ELEVATED"
    Call RunElevated
    ${If} $0 == ""
      StrCpy $0 ${ERROR_ELEVATION_REQUIRED}
    ${EndIf}
    SetErrorLevel $0
    Quit
  ${EndIf}
  Call SetModeDirs
FunctionEnd

Function SkipWhenRelaunched
  ${If} $Relaunched = 1
    Abort
  ${EndIf}
FunctionEnd

; Sets the text of the label $R1: $R4, then the path $R2 on a line of its own (broken at its
; separators when one line cannot hold it), then $R5.
Function SetLabelWithPath
  Call FitPath
  SendMessage $R1 ${WM_SETTEXT} 0 "STR:$R4$\r$\n$R2$\r$\n$R5"
FunctionEnd

Function ModePage
  ${If} $ModeGiven = 1
  ${OrIf} $Relaunched = 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Who is PLX for?" "Install PLX for everyone who uses this computer, or only for you."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  System::Call 'advapi32::GetUserNameW(w .r1, *i ${NSIS_MAX_STRLEN}) i .r0'
  ${NSD_CreateRadioButton} 0 0 100% 12u "&Everyone who uses this computer (needs administrator rights)"
  Pop $RadioAll
  ${NSD_CreateLabel} 12u 13u -12u 26u ""
  Pop $R1
  StrCpy $R4 "PLX.scr goes into the system folder, where Screen Saver Settings lists it for everyone:"
  StrCpy $R2 "$SYSDIR"
  StrCpy $R5 "The uninstaller goes into $PROGRAMFILES64\PLX."
  Call SetLabelWithPath
  ${NSD_CreateRadioButton} 0 42u 100% 12u "Only for &me ($1)"
  Pop $RadioMe
  SetShellVarContext current
  ${NSD_CreateLabel} 12u 55u -12u 50u ""
  Pop $R1
  StrCpy $R4 "No administrator rights needed. PLX.scr and its uninstaller go into"
  StrCpy $R2 "$LOCALAPPDATA\Programs\PLX"
  StrCpy $R5 "Screen Saver Settings lists PLX only while it is your screen saver: after you pick another, $\"PLX screen saver$\" in the Start menu brings it back."
  Call SetLabelWithPath
  ${NSD_CreateLabel} 0 110u 100% 30u "PLX.scr takes ${SCR_KB} KB, its uninstaller about 140 KB. PLX becomes your screen saver; only when another account's password gives the rights for everyone, you pick PLX yourself in Screen Saver Settings."
  Pop $0
  ${If} $AllUsers = 1
    ${NSD_Check} $RadioAll
  ${Else}
    ${NSD_Check} $RadioMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $RadioAll $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  ${If} $AllUsers = 1
  ${AndIf} $Elevated = 0
    ; The rest runs in an elevated copy of this installer, which opens on the progress page.
    HideWindow
    StrCpy $0 "/ALLUSERS /ELEVATED"
    Call RunElevated
    ${If} $0 == ""
      ShowWindow $HWNDPARENT ${SW_SHOW}
      MessageBox MB_OK|MB_ICONEXCLAMATION "Installing PLX for everyone needs administrator rights. Choose $\"Only for me$\", or try again."
      Abort
    ${EndIf}
    SetErrorLevel $0
    Quit
  ${EndIf}
  Call SetModeDirs
FunctionEnd

; Installing fails with nothing changed: nothing before this step has been written.
!macro PLX_FAIL TEXT
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  DetailPrint "${TEXT}"
  SetErrorLevel 2
  Abort
!macroend

Section "PLX" SecPLX
  SectionIn RO
  SetRegView 64
  StrCpy $R9 "$ScrPath"
  Call EndRunningPLX
  ${If} $R6 == cancel
    ; The user's own choice: no further message.
    DetailPrint "PLX is still running, so Setup stopped. Nothing was changed."
    SetErrorLevel 1
    Abort
  ${EndIf}

  ; The new file is written beside the old one and then takes its place, so that a file that
  ; cannot be replaced leaves the old installation whole.
  StrCpy $AtRestart 0
  CreateDirectory "$ScrDir"
  SetOutPath "$ScrDir"
  ClearErrors
  File "/oname=PLX.scr.new" "${SCR}"
  ${If} ${Errors}
    Delete "$ScrDir\PLX.scr.new"
    !insertmacro PLX_FAIL "Setup could not write to $ScrDir. Nothing was changed."
  ${EndIf}
  Delete "$ScrPath"
  ${If} ${FileExists} "$ScrPath"
    ${If} $AllUsers = 1
      ClearErrors
      Rename /REBOOTOK "$ScrDir\PLX.scr.new" "$ScrPath"
      ${If} ${Errors}
      ${OrIfNot} ${RebootFlag}
        Delete "$ScrDir\PLX.scr.new"
        !insertmacro PLX_FAIL "$ScrPath is in use and cannot be replaced. Nothing was changed."
      ${EndIf}
      StrCpy $AtRestart 1
      DetailPrint "$ScrPath is in use: it is replaced when Windows restarts."
    ${Else}
      Delete "$ScrDir\PLX.scr.new"
      !insertmacro PLX_FAIL "$ScrPath is in use and cannot be replaced. Nothing was changed. End PLX, then run Setup again."
    ${EndIf}
  ${Else}
    ClearErrors
    Rename "$ScrDir\PLX.scr.new" "$ScrPath"
    ${If} ${Errors}
      Delete "$ScrDir\PLX.scr.new"
      !insertmacro PLX_FAIL "Setup could not write $ScrPath."
    ${EndIf}
  ${EndIf}

  ; The current screen saver, as Screen Saver Settings stores it: only for the account that
  ; started Setup.
  StrCpy $SetSaver 0
  ${If} $AllUsers = 0
    StrCpy $SetSaver 1
  ${Else}
    Call FindAccount
    StrCpy $SetSaver $SameAccount
  ${EndIf}
  StrCpy $SaverOn 0
  StrCpy $WaitMinutes 0
  ${If} $SetSaver = 1
    Call FindAccountName
    Call FindScreenSavingBefore
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$ScrPath"
    StrCpy $0 1
    Call SetScreenSaving
    StrCpy $SaverOn $0
    ${If} $SaverOn = 1
      DetailPrint "Screen saving is on, with PLX."
    ${Else}
      DetailPrint "Screen saving could not be turned on."
    ${EndIf}
    ; The wait, as Windows has it: the user's own, else Windows' default.
    System::Call 'user32::SystemParametersInfoW(i ${SPI_GETSCREENSAVETIMEOUT}, i 0, *i .r1, i 0) i .r0'
    ${If} $0 <> 0
    ${AndIf} $1 > 0
      IntOp $WaitMinutes $1 + 30
      IntOp $WaitMinutes $WaitMinutes / 60
      ${If} $WaitMinutes < 1
        StrCpy $WaitMinutes 1
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ${If} $AllUsers = 1
    StrCpy $INSTDIR "$PROGRAMFILES64\PLX"
  ${Else}
    StrCpy $INSTDIR "$ScrDir"
  ${EndIf}
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; SHCTX is HKLM for everyone, HKCU only for me (SetModeDirs). Apps names the two apart.
  ${If} $AllUsers = 1
    WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "PLX screen saver (for everyone)"
  ${Else}
    WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "PLX screen saver (only for me)"
  ${EndIf}
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "VESK"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$ScrPath,0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ${If} $SetSaver = 1
    WriteRegStr SHCTX "${UNINST_KEY}" "${BEFORE_VALUE}" "$R5"
    WriteRegStr SHCTX "${UNINST_KEY}" "${BEFORE_ACCOUNT}" "$Account"
  ${EndIf}
  ; PLX.scr and the uninstaller, in KB.
  ${GetSize} "$INSTDIR" "/M=Uninstall.exe /S=0K /G=0" $0 $1 $2
  IntOp $0 $0 + ${SCR_KB}
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" $0

  ; Only for me, Screen Saver Settings lists PLX only while it is the current saver: the Start
  ; menu brings it back (as Explorer's "Install" on a .scr does) and opens its options.
  ${If} $AllUsers = 0
    CreateShortCut "$SMPROGRAMS\${LINK_SAVER}" "$SYSDIR\rundll32.exe" "desk.cpl,InstallScreenSaver $ScrPath" \
      "$ScrPath" 0 SW_SHOWNORMAL "" "Makes PLX your screen saver and opens Screen Saver Settings"
    CreateShortCut "$SMPROGRAMS\${LINK_SETTINGS}" "$ScrPath" "/c" "$ScrPath" 0 SW_SHOWNORMAL "" \
      "PLX's options: the number, size and speed of the rings and the background colour"
  ${EndIf}

  ${If} $AtRestart = 1
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd

; Sets $R5 to ScreenSaveActive as it was before PLX ("0", "1", or "" when it was not set). When
; PLX is the current saver already (installed before), that is what its entry kept, this kind's
; or the other's; else the value now.
Function FindScreenSavingBefore
  Push $0
  Push $1
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${GetFileName} "$0" $1
  ClearErrors
  ${If} $1 == "PLX.scr"  ; names compare without case
    ReadRegStr $R5 SHCTX "${UNINST_KEY}" "${BEFORE_VALUE}"
    ${If} ${Errors}
      ClearErrors
      ${If} $AllUsers = 1
        ReadRegStr $R5 HKCU "${UNINST_KEY}" "${BEFORE_VALUE}"
      ${Else}
        ReadRegStr $R5 HKLM "${UNINST_KEY}" "${BEFORE_VALUE}"
      ${EndIf}
    ${EndIf}
  ${Else}
    SetErrors
  ${EndIf}
  ${If} ${Errors}
    ReadRegStr $R5 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; The finish page's text, with the path $R2 (fitted to the text's label).
Function MakeFinishText
  ${If} $SetSaver = 1
    ${If} $SaverOn = 1
      StrCpy $FinishText "PLX is now your screen saver, and screen saving is on"
      ${If} $WaitMinutes = 1
        StrCpy $FinishText "$FinishText: PLX starts after 1 minute without use."
      ${ElseIf} $WaitMinutes > 1
        StrCpy $FinishText "$FinishText: PLX starts after $WaitMinutes minutes without use."
      ${Else}
        StrCpy $FinishText "$FinishText."
      ${EndIf}
    ${Else}
      StrCpy $FinishText "PLX is now your screen saver, but Setup could not turn screen saving on: open Screen Saver Settings and click OK."
    ${EndIf}
    StrCpy $FinishText "$FinishText$\r$\n$\r$\nInstalled as$\r$\n$R2"
    ${If} $AllUsers = 0
      StrCpy $FinishText "$FinishText$\r$\n$\r$\nAfter you pick another screen saver, $\"PLX screen saver$\" in the Start menu brings PLX back; $\"PLX settings$\" opens its options."
    ${Else}
      StrCpy $FinishText "$FinishText$\r$\n$\r$\nIn Screen Saver Settings you can change the wait and press $\"Settings...$\" for PLX's own options."
    ${EndIf}
  ${Else}
    StrCpy $FinishText "PLX is installed for everyone, as$\r$\n$R2$\r$\n$\r$\nYour screen saver is as it was. To make PLX your screen saver, open Screen Saver Settings from your own account and pick PLX in the list."
  ${EndIf}
  ${If} $AtRestart = 1
    StrCpy $FinishText "$FinishText$\r$\n$\r$\nPLX was running and could not be replaced: the new PLX.scr takes its place when Windows restarts."
  ${EndIf}
FunctionEnd

; The text gets the room down to the check box, which moves to the foot of the page.
Function FinishPageShow
  ${If} $SetSaver <> 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
  System::Call '*(i 0, i 0, i 0, i 0) p .r9'
  ; The page and the text, in the page's client coordinates.
  System::Call 'user32::GetClientRect(p $mui.FinishPage, p r9)'
  System::Call '*$9(i, i, i, i .r8)'
  System::Call 'user32::GetWindowRect(p $mui.FinishPage.Run, p r9)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r9, i 2)'
  System::Call '*$9(i .r0, i .r1, i .r2, i .r3)'
  IntOp $4 $3 - $1  ; the check box's height
  IntOp $5 $8 - $4
  IntOp $5 $5 - $4  ; its new top: one height above the foot
  IntOp $6 $2 - $0
  System::Call 'user32::SetWindowPos(p $mui.FinishPage.Run, p 0, i r0, i r5, i r6, i r4, i 0x14)'
  System::Call 'user32::GetWindowRect(p $mui.FinishPage.Text, p r9)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.FinishPage, p r9, i 2)'
  System::Call '*$9(i .r0, i .r1, i .r2, i .r3)'
  IntOp $6 $2 - $0
  IntOp $7 $5 - $4
  IntOp $7 $7 - $1  ; down to one check-box height above it
  System::Call 'user32::SetWindowPos(p $mui.FinishPage.Text, p 0, i r0, i r1, i r6, i r7, i 0x14)'
  System::Free $9
  StrCpy $R1 $mui.FinishPage.Text
  StrCpy $R2 $ScrPath
  Call FitPath
  Call MakeFinishText
  SendMessage $mui.FinishPage.Text ${WM_SETTEXT} 0 "STR:$FinishText"
FunctionEnd

; What Explorer's right-click "Install" on a .scr runs: selects it and opens the settings.
Function OpenScreenSaverSettings
  ${If} ${FileExists} "$SYSDIR\desk.cpl"
    Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver $ScrPath'
  ${EndIf}
FunctionEnd

; ---- Uninstaller ------------------------------------------------------------------------------

Function un.onInit
  SetRegView 64
  Call un.FindElevation
  StrCpy $Relaunched 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ELEVATED" $1
  ${IfNot} ${Errors}
    StrCpy $Relaunched 1
  ${EndIf}
  ; Only for me when this user's own entry names this folder; else for everyone.
  ReadRegStr $0 HKCU "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    StrCpy $AllUsers 0
  ${Else}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers = 1
  ${AndIf} $Elevated = 0
    ${If} ${Silent}
      StrCpy $0 "/S /ELEVATED _?=$INSTDIR"
    ${Else}
      StrCpy $0 "/ELEVATED _?=$INSTDIR"
    ${EndIf}
    Call un.RunElevated
    ${If} $0 == ""
      MessageBox MB_OK|MB_ICONSTOP "Removing PLX, installed for everyone, needs administrator rights." /SD IDOK
      StrCpy $0 ${ERROR_ELEVATION_REQUIRED}
    ${EndIf}
    SetErrorLevel $0
    Quit
  ${EndIf}
  Call un.SetModeDirs
  ${If} $AllUsers = 0
    StrCpy $ScrDir "$INSTDIR"
    StrCpy $ScrPath "$ScrDir\PLX.scr"
  ${EndIf}
  ${If} $AllUsers = 1
    StrCpy $UnTop "This removes PLX, installed for everyone, from your computer:"
  ${Else}
    StrCpy $UnTop "This removes PLX, installed only for you, from your account:"
  ${EndIf}
FunctionEnd

; The path in the top text, fitted to its label.
Function un.ConfirmPageShow
  StrCpy $R1 $mui.UnConfirmPage.Text
  StrCpy $R2 $ScrPath
  Call un.FitPath
  ${If} $AllUsers = 1
    StrCpy $R2 "$UnTop$\r$\n$R2$\r$\nand the uninstaller in the folder below."
  ${Else}
    StrCpy $R2 "$UnTop$\r$\n$R2$\r$\nand the uninstaller beside it."
  ${EndIf}
  SendMessage $mui.UnConfirmPage.Text ${WM_SETTEXT} 0 "STR:$R2"
  ; A path on two lines or more needs more room than the text has: the folder below moves down.
  StrCpy $R1 $mui.UnConfirmPage.Text
  StrCpy $R3 $mui.UnConfirmPage.DirectoryText
  StrCpy $R4 $mui.UnConfirmPage.Directory
  Call un.GrowLabel
FunctionEnd

; Grows the label $R1 to the height its text $R2 needs (as the label wraps it, in its font) and
; moves the controls $R3 and $R4, below it, down by as much.
Function un.GrowLabel
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  System::Call '*(i 0, i 0, i 0, i 0) p .r9'
  System::Call 'user32::GetParent(p R1) p .r8'
  System::Call 'user32::GetWindowRect(p R1, p r9)'
  System::Call 'user32::MapWindowPoints(p 0, p r8, p r9, i 2)'
  System::Call '*$9(i .r0, i .r1, i .r2, i .r3)'
  IntOp $4 $2 - $0  ; width
  IntOp $5 $3 - $1  ; height
  System::Call 'user32::GetDC(p R1) p .r7'
  SendMessage $R1 ${WM_GETFONT} 0 0 $6
  System::Call 'gdi32::SelectObject(p r7, p r6) p .r6'
  System::Call '*$9(i 0, i 0, i r4, i 0)'
  ; DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS, as a static control draws its text.
  System::Call 'user32::DrawTextW(p r7, w R2, i -1, p r9, i 0x450)'
  System::Call '*$9(i, i, i, i .r3)'
  System::Call 'gdi32::SelectObject(p r7, p r6)'
  System::Call 'user32::ReleaseDC(p R1, p r7)'
  ${If} $3 > $5
    IntOp $2 $3 - $5  ; how much further down
    System::Call 'user32::SetWindowPos(p R1, p 0, i 0, i 0, i r4, i r3, i 0x16)'
    ${ForEach} $7 1 2 + 1
      ${If} $7 = 1
        StrCpy $6 $R3
      ${Else}
        StrCpy $6 $R4
      ${EndIf}
      System::Call 'user32::GetWindowRect(p r6, p r9)'
      System::Call 'user32::MapWindowPoints(p 0, p r8, p r9, i 2)'
      System::Call '*$9(i .r0, i .r1)'
      IntOp $1 $1 + $2
      System::Call 'user32::SetWindowPos(p r6, p 0, i r0, i r1, i 0, i 0, i 0x15)'
    ${Next}
  ${EndIf}
  System::Free $9
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The description's frame ends inside the page (as laid out it reaches one pixel below it), and
; its text inside the frame, with the same margin at the foot as at the sides.
Function un.ComponentsPageShow
  System::Call '*(i 0, i 0, i 0, i 0) p .r9'
  System::Call 'user32::GetClientRect(p $mui.ComponentsPage, p r9)'
  System::Call '*$9(i, i, i, i .r8)'
  System::Call 'user32::GetWindowRect(p $mui.ComponentsPage.DescriptionTitle, p r9)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.ComponentsPage, p r9, i 2)'
  System::Call '*$9(i .r0, i .r1, i .r2, i .r3)'
  ${If} $3 > $8
    StrCpy $3 $8
  ${EndIf}
  IntOp $2 $2 - $0
  IntOp $7 $3 - $1
  System::Call 'user32::SetWindowPos(p $mui.ComponentsPage.DescriptionTitle, p 0, i r0, i r1, i r2, i r7, i 0x14)'
  System::Call 'user32::GetWindowRect(p $mui.ComponentsPage.DescriptionText, p r9)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.ComponentsPage, p r9, i 2)'
  System::Call '*$9(i .r4, i .r5, i .r6, i .r7)'
  System::Free $9
  IntOp $8 $4 - $0
  IntOp $3 $3 - $8
  IntOp $3 $3 - $5
  IntOp $6 $6 - $4
  System::Call 'user32::SetWindowPos(p $mui.ComponentsPage.DescriptionText, p 0, i r4, i r5, i r6, i r3, i 0x14)'
FunctionEnd

!macro PLX_UNFAIL TEXT
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  DetailPrint "${TEXT}"
  SetErrorLevel 2
  Abort
!macroend

Section "un.PLX" UnSecPLX
  SectionIn RO
  SetRegView 64
  StrCpy $R9 "$ScrPath"
  Call un.EndRunningPLX
  ${If} $R6 == cancel
    DetailPrint "PLX is still running, so nothing was removed."
    SetErrorLevel 1
    Abort
  ${EndIf}

  ; Whether PLX is this account's screen saver, decided while the file is there (its short
  ; name too). Another saver chosen since stays chosen.
  StrCpy $R0 0
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $0 $0
  ${If} $0 == $ScrPath  ; file names compare without case
    StrCpy $R0 1
  ${ElseIf} $AllUsers = 1
  ${AndIf} $0 == "PLX.scr"
    StrCpy $R0 1
  ${ElseIf} ${FileExists} "$0"
  ${AndIf} ${FileExists} "$ScrPath"
    GetFullPathName /SHORT $1 "$0"
    GetFullPathName /SHORT $2 "$ScrPath"
    ; A name that cannot be read comes back empty: two such are no match.
    ${If} $1 == $2
    ${AndIf} $1 != ""
      StrCpy $R0 1
    ${EndIf}
  ${EndIf}

  StrCpy $AtRestart 0
  Delete "$ScrPath"
  ${If} ${FileExists} "$ScrPath"
    ${If} $AllUsers = 1
      ClearErrors
      Delete /REBOOTOK "$ScrPath"
      ${If} ${Errors}
      ${OrIfNot} ${RebootFlag}
        !insertmacro PLX_UNFAIL "$ScrPath is in use and cannot be deleted. Nothing was removed."
      ${EndIf}
      StrCpy $AtRestart 1
      DetailPrint "$ScrPath is in use: it is deleted when Windows restarts."
    ${Else}
      ; The uninstaller and its entry stay, so that it can be run again.
      !insertmacro PLX_UNFAIL "$ScrPath is in use and cannot be deleted. Nothing was removed. End PLX, then run the uninstaller again."
    ${EndIf}
  ${EndIf}
  ${If} $R0 = 1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    Call un.RestoreScreenSaving
  ${EndIf}
  ${If} $AllUsers = 0
    Delete "$SMPROGRAMS\${LINK_SAVER}"
    Delete "$SMPROGRAMS\${LINK_SETTINGS}"
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINST_KEY}"
  ${If} $AtRestart = 1
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd

; With the saver set back to none, screen saving as it was before PLX when this is the account
; whose setting the entry kept, else off.
Function un.RestoreScreenSaving
  Push $0
  Push $1
  Push $2
  Call un.FindAccountName
  ClearErrors
  ReadRegStr $1 SHCTX "${UNINST_KEY}" "${BEFORE_VALUE}"
  ReadRegStr $2 SHCTX "${UNINST_KEY}" "${BEFORE_ACCOUNT}"
  ${If} ${Errors}
  ${OrIf} $Account == ""
  ${OrIf} $2 != $Account  ; names compare without case
    StrCpy $1 "0"
  ${EndIf}
  ${If} $1 == "1"
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Call un.SetScreenSaving
  ; Not set before: not set again.
  ${If} $1 == ""
    DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${EndIf}
  ${If} $0 = 1
    DetailPrint "Screen saving is as it was before PLX."
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Off by default, and so never chosen by a silent uninstall.
Section /o "un.Remove my PLX settings" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\VESK"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecPLX} "PLX.scr, its uninstaller, its entry in Apps and, only for you, its Start-menu items."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Also deletes your PLX settings, kept in the registry under HKEY_CURRENT_USER\Software\VESK\PLX."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
