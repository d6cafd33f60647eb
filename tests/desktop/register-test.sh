#!/usr/bin/env bash
# scripts/sample/register puts the sample data source into the user
# data-source file unixODBC reads (ODBCINI, in a folder that does not exist
# yet), says which file that is, writes no other (the account's ~/.odbc.ini
# stays as it was), and writes nothing the second time.
#
#   register-test.sh SOURCE_DIR
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

account_ini=$(getent passwd "$(id -u)" | cut -d: -f6)/.odbc.ini
state() { [[ -e $1 ]] && sha256sum < "$1" || echo missing; }
before=$(state "$account_ini")

export HOME=$work/home XDG_DATA_HOME=$work/data ODBCINI=$work/config/odbc/user.ini
unset KESTREL_SAMPLE_DB
mkdir -p "$HOME"
said=$(bash "$root/scripts/sample/register")
[[ $said == *"registered the user data source \"Kestrel Sample\" in $ODBCINI"* ]] ||
  fail "register said: $said"
grep -qx '\[Kestrel Sample\]' "$ODBCINI" || fail "no [Kestrel Sample] in $ODBCINI"
grep -qx "Database=$XDG_DATA_HOME/kestrel/sample.db" "$ODBCINI" || fail "the source names another database"
[[ -s $XDG_DATA_HOME/kestrel/sample.db ]] || fail "no sample database"
[[ $(state "$account_ini") == "$before" ]] || fail "$account_ini was changed"
[[ ! -e $HOME/.odbc.ini ]] || fail "\$HOME/.odbc.ini was written"
# unixODBC finds it there.
odbcinst -q -s -h -n "Kestrel Sample" >/dev/null || fail "odbcinst does not find the source"

again=$(bash "$root/scripts/sample/register")
[[ -z $again ]] || fail "the second run said: $again"
[[ $(grep -c '^\[Kestrel Sample\]' "$ODBCINI") == 1 ]] || fail "the source was written twice"
echo "registered in $ODBCINI only"
