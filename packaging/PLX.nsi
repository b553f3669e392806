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
; Either way PLX becomes the screen saver of the account that started the installer: for everyone
; only when that account is the one that gave the administrator rights. "/S" installs silently,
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
!define MUI_WELCOMEPAGE_TEXT "PLX is a screen saver you can play with. Rings drift across the screen and bounce off its edges and off each other. Drag with the left mouse button around rings to make them vanish; pull back with the right button and let go to fling a new one. A double-click ends it.$\r$\n$\r$\nSetup installs PLX and makes it your screen saver, in place of the one you have now. You can choose another at any time in Screen Saver Settings.$\r$\n$\r$\nClick Next to continue."
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_INSTFILES
; The finish page opens Screen Saver Settings with PLX selected (ticked by default), when PLX
; became this account's screen saver.
!define MUI_FINISHPAGE_TITLE "PLX is installed"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$UnTop"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Folder:"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your PLX settings (number, size and speed of the rings, background colour) are kept unless you tick the box below."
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
  ; This process: the account of its token.
  StrCpy $4 ""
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
        StrCpy $4 "$5\$4"
      ${Else}
        StrCpy $4 ""
      ${EndIf}
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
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
  ${NSD_CreateRadioButton} 0 0 100% 12u "&Anyone who uses this computer (needs administrator rights)"
  Pop $RadioAll
  ${NSD_CreateLabel} 12u 13u -12u 26u "PLX.scr goes into $SYSDIR, where Screen Saver Settings lists it for every user. The uninstaller goes into $PROGRAMFILES64\PLX."
  Pop $0
  ${NSD_CreateRadioButton} 0 46u 100% 12u "Only for &me ($1)"
  Pop $RadioMe
  SetShellVarContext current
  ${NSD_CreateLabel} 12u 59u -12u 26u "PLX.scr and its uninstaller go into $LOCALAPPDATA\Programs\PLX. No administrator rights needed."
  Pop $0
  ${NSD_CreateLabel} 0 100u 100% 24u "PLX.scr takes ${SCR_KB} KB, its uninstaller about 140 KB. Either way PLX becomes your screen saver."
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
  ${If} $SetSaver = 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$ScrPath"
  ${EndIf}

  ${If} $AllUsers = 1
    StrCpy $INSTDIR "$PROGRAMFILES64\PLX"
  ${Else}
    StrCpy $INSTDIR "$ScrDir"
  ${EndIf}
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; SHCTX is HKLM for everyone, HKCU only for me (SetModeDirs).
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "PLX screen saver"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "VESK"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$ScrPath,0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ; PLX.scr and the uninstaller, in KB.
  ${GetSize} "$INSTDIR" "/M=Uninstall.exe /S=0K /G=0" $0 $1 $2
  IntOp $0 $0 + ${SCR_KB}
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" $0

  ${If} $SetSaver = 1
    StrCpy $FinishText "PLX is now your screen saver ($ScrPath).$\r$\n$\r$\nIn Screen Saver Settings you can set the wait time and press $\"Settings...$\" for PLX's own options."
  ${Else}
    StrCpy $FinishText "PLX is installed for everyone ($ScrPath).$\r$\n$\r$\nTo make it your screen saver, open Screen Saver Settings from your own account and pick PLX in the list."
  ${EndIf}
  ${If} $AtRestart = 1
    StrCpy $FinishText "$FinishText$\r$\n$\r$\nPLX was running and could not be replaced: the new PLX.scr takes its place when Windows restarts."
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd

Function FinishPageShow
  ${If} $SetSaver <> 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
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
    StrCpy $UnTop "This removes the PLX screen saver, installed for everyone, from your computer: $ScrPath and the uninstaller in the folder below."
  ${Else}
    StrCpy $UnTop "This removes the PLX screen saver from your account: $ScrPath and the uninstaller in the same folder."
  ${EndIf}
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
    ${If} $1 == $2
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
  ${EndIf}
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINST_KEY}"
  ${If} $AtRestart = 1
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd

; Off by default, and so never chosen by a silent uninstall.
Section /o "un.Remove my PLX settings" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\VESK"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecPLX} "PLX.scr, its uninstaller and its entry in Apps."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Also deletes your PLX settings, kept in the registry under HKEY_CURRENT_USER\Software\VESK\PLX."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
