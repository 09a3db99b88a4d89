; The Windows installer: for the current user, no administrator rights.
; makensis /DVERSION=x.y.z /DBIN_DIR=... /DSOURCE_DIR=... /DOUT_FILE=... kelvanor.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include StrFunc.nsh
!include WinMessages.nsh
${StrStr}
${UnStrRep}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvanor"
!define APP_KEY "Software\Classes\Applications\kelvanor.exe"

Name "Kelvanor"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Kelvanor"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kelvanor"
VIAddVersionKey "FileDescription" "Kelvanor setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Kelvanor developers, MIT License"

!define MUI_ICON "${SOURCE_DIR}\packaging\windows\kelvanor.ico"
!define MUI_UNICON "${SOURCE_DIR}\packaging\windows\kelvanor.ico"
!insertmacro MUI_PAGE_LICENSE "${SOURCE_DIR}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Kelvanor"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}\kelvanor.exe"
  File "${BIN_DIR}\kelvanor-cli.exe"
  File "/oname=LICENSE.txt" "${SOURCE_DIR}\LICENSE"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Kelvanor.lnk" "$INSTDIR\kelvanor.exe"

  ; "Open with Kelvanor" for models and parts; their default program stays.
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "Kelvanor"
  WriteRegStr HKCU "${APP_KEY}\DefaultIcon" "" "$INSTDIR\kelvanor.exe,0"
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\kelvanor.exe" "%1"'
  !macro OpenWith ext
    WriteRegStr HKCU "${APP_KEY}\SupportedTypes" "${ext}" ""
    WriteRegStr HKCU "Software\Classes\${ext}\OpenWithList\kelvanor.exe" "" ""
  !macroend
  !insertmacro OpenWith ".ldr"
  !insertmacro OpenWith ".mpd"
  !insertmacro OpenWith ".dat"

  ; kelvanor-cli on the user's PATH, once.
  ReadRegStr $0 HKCU "Environment" "Path"
  ${If} $0 == ""
    WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR"
  ${Else}
    ${StrStr} $1 ";$0;" ";$INSTDIR;"
    ${If} $1 == ""
      WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR"
    ${EndIf}
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kelvanor"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Kelvanor developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvanor.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\kelvanor.exe"
  Delete "$INSTDIR\kelvanor-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kelvanor.lnk"

  DeleteRegKey HKCU "${APP_KEY}"
  DeleteRegKey HKCU "Software\Classes\.ldr\OpenWithList\kelvanor.exe"
  DeleteRegKey HKCU "Software\Classes\.mpd\OpenWithList\kelvanor.exe"
  DeleteRegKey HKCU "Software\Classes\.dat\OpenWithList\kelvanor.exe"
  ; Keys that held nothing but ours go too; others' are kept.
  DeleteRegKey /ifempty HKCU "Software\Classes\.ldr\OpenWithList"
  DeleteRegKey /ifempty HKCU "Software\Classes\.mpd\OpenWithList"
  DeleteRegKey /ifempty HKCU "Software\Classes\.dat\OpenWithList"
  DeleteRegKey /ifempty HKCU "Software\Classes\.ldr"
  DeleteRegKey /ifempty HKCU "Software\Classes\.mpd"
  DeleteRegKey /ifempty HKCU "Software\Classes\.dat"

  ; Our folder out of the user's PATH, the rest of it kept.
  ReadRegStr $0 HKCU "Environment" "Path"
  ${UnStrRep} $1 ";$0;" ";$INSTDIR;" ";"
  StrCpy $1 $1 "" 1
  StrCpy $1 $1 -1
  ${If} $1 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${ElseIf} $1 != $0
    WriteRegExpandStr HKCU "Environment" "Path" "$1"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
