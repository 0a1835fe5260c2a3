; The Windows installer, made by scripts/package.sh with Debian's makensis:
;   makensis -DVERSION=1.1.1 -DSTAGE=<staged files> -DOUTFILE=<setup.exe> vexotune.nsi
; Installs the VST3 into Common Files\VST3 (where every Windows VST3 host looks), the Standalone and
; the renderer into Program Files\Vexotune, a Start-menu entry, and an uninstaller listed under
; Add/Remove Programs. /S installs silently. Installing again replaces the install in place. The
; uninstaller removes what the installer wrote and nothing else: presets under Documents and the
; settings file stay.

Target amd64-unicode ; a 64-bit installer: it runs where Vexotune does, wine64 included
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Vexotune"
!define PUBLISHER "Kestrowe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexotune"
!define VST3_BUNDLE "$COMMONFILES64\VST3\Vexotune.vst3"
!define START_MENU_ENTRY "$SMPROGRAMS\Vexotune.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU AGPL 3.0 or later"

!define MUI_ICON "${STAGE}\vexotune.ico"
!define MUI_UNICON "${STAGE}\vexotune.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vexotune.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start the Vexotune Standalone"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
    ; Over an existing install: the same folder, so that nothing is left twice.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${STAGE}\Vexotune.exe"
    File "${STAGE}\vexotune-render.exe"
    File "${STAGE}\vexotune.ico"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\THIRD-PARTY-NOTICES.txt"

    ; A bundle is replaced whole: files an older version had must not stay inside it.
    RMDir /r "${VST3_BUNDLE}"
    SetOutPath "${VST3_BUNDLE}"
    File /r "${STAGE}\Vexotune.vst3\*.*"

    SetOutPath "$INSTDIR"
    CreateShortcut "${START_MENU_ENTRY}" "$INSTDIR\Vexotune.exe" "" "$INSTDIR\vexotune.ico"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vexotune.ico"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "${VST3_BUNDLE}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\Vexotune.exe"
    Delete "$INSTDIR\vexotune-render.exe"
    Delete "$INSTDIR\vexotune.ico"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir /r "${VST3_BUNDLE}"
    RMDir "$COMMONFILES64\VST3" ; only if nothing else is in it
    Delete "${START_MENU_ENTRY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
