; The VANTAR installer: the portable folder (STAGE) into
;   %LOCALAPPDATA%\Programs\VANTAR  for the user who runs it (the default,
;                                    no administrator rights), or
;   %ProgramFiles%\VANTAR           with /AllUsers, run as administrator,
; a Start-menu shortcut with the game's icon, an entry in the installed
; programs with its version, and an uninstaller that removes exactly the
; files it installed. /S runs either silently; /D=FOLDER picks the folder,
; which is otherwise the one an earlier installation went to.
;   makensis -DVERSION=0.8 -DSTAGE=folder -DICON=vantar.ico -DOUTFILE=setup.exe installer.nsi
Unicode true
; A 64-bit installer: Debian's 64-bit wine runs it, as 64-bit Windows does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include FileFunc.nsh
!include LogicLib.nsh
!include "${STAGE}.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VANTAR"
Name "VANTAR ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir ""
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var AllUsers

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${If} ${Errors}
    StrCpy $AllUsers 0
    SetShellVarContext current
    ; An update goes where the game already is (InstallDirRegKey's work,
    ; in the entry of the installation's own kind).
    ${If} $INSTDIR == ""
      ReadRegStr $INSTDIR HKCU "${KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\VANTAR"
    ${EndIf}
  ${Else}
    StrCpy $AllUsers 1
    SetShellVarContext all
    ${If} $INSTDIR == ""
      ReadRegStr $INSTDIR HKLM "${KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\VANTAR"
    ${EndIf}
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The game reads its data beside itself; the shortcut starts it in its
  ; folder all the same, where a journal named without a folder goes.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\VANTAR.lnk" "$INSTDIR\vantar.exe" "" "$INSTDIR\vantar.exe" 0
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  !macro WriteEntry ROOT
    WriteRegStr ${ROOT} "${KEY}" "DisplayName" "VANTAR"
    WriteRegStr ${ROOT} "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr ${ROOT} "${KEY}" "DisplayIcon" "$INSTDIR\vantar.exe,0"
    WriteRegStr ${ROOT} "${KEY}" "Publisher" "The VANTAR developers"
    WriteRegStr ${ROOT} "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr ${ROOT} "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr ${ROOT} "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD ${ROOT} "${KEY}" "NoModify" 1
    WriteRegDWORD ${ROOT} "${KEY}" "NoRepair" 1
    WriteRegDWORD ${ROOT} "${KEY}" "EstimatedSize" $0
  !macroend
  ${If} $AllUsers == 1
    !insertmacro WriteEntry HKLM
  ${Else}
    !insertmacro WriteEntry HKCU
  ${EndIf}
SectionEnd

; The uninstaller knows an installation for all users by its entry there.
Function un.onInit
  ReadRegStr $R0 HKLM "${KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\VANTAR.lnk"
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${KEY}"
  ${Else}
    DeleteRegKey HKCU "${KEY}"
  ${EndIf}
SectionEnd
