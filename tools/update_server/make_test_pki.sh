#!/bin/sh
# Makes the certificates of a test run in the given folder: a test CA, the
# update server's TLS certificate for 127.0.0.1, 127.0.0.10 and localhost, and two
# code-signing certificates of that CA ("signer" and "stranger"). With
# --programs it also builds a tiny Windows program with mingw and signs copies:
# program.exe (unsigned), program-signed.exe, program-stranger.exe. With
# --unless-fresh it keeps a complete set made less than a day ago (the
# certificates are valid for two days), so a build can make it once for its tests.
set -eu
dir=$1
shift
programs=
unless_fresh=
for option in "$@"; do
  case "$option" in
    --programs) programs=1 ;;
    --unless-fresh) unless_fresh=1 ;;
    *) echo "make_test_pki.sh: unknown option $option" >&2; exit 2 ;;
  esac
done
stamp="complete${programs:+-with-programs}"
if [ -n "$unless_fresh" ] && [ -n "$(find "$dir/$stamp" -mmin -1440 2>/dev/null)" ]; then
  exit 0
fi
mkdir -p "$dir"
cd "$dir"
# A set made before is replaced whole (the signing tool will not overwrite).
rm -f complete complete-with-programs ca.key ca.pem ca.srl server.key server.pem signer.key signer.pem \
  stranger.key stranger.pem program.exe program-signed.exe program-stranger.exe

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

key ca.key
openssl req -x509 -new -key ca.key -out ca.pem -days 2 -subj "/CN=Vantrel Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

issue() {  # name subject extensions
  key "$1.key"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
  printf '%b' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -out "$1.pem" -days 2 \
    -extfile "$1.ext" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}
issue server "/CN=127.0.0.1" \
  "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,IP:127.0.0.10,DNS:localhost\n"
issue signer "/CN=Vantrel Test Signer" \
  "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n"
issue stranger "/CN=Vantrel Test Stranger" \
  "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n"

if [ -n "$programs" ]; then
  printf 'int main(void) { return 0; }\n' > program.c
  x86_64-w64-mingw32-gcc -Os -s -o program.exe program.c
  rm -f program.c
  osslsigncode sign -certs signer.pem -key signer.key -in program.exe -out program-signed.exe >/dev/null
  osslsigncode sign -certs stranger.pem -key stranger.key -in program.exe -out program-stranger.exe >/dev/null
fi
touch "$stamp"
