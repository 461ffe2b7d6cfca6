# Sourced: makes a self-signed code-signing certificate and its key in
# directory $1, as certificate.pem and key.pem, valid for a day.
throwaway_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Halvex test signing" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$1/key.pem" -out "$1/certificate.pem" >"$1/openssl.log" 2>&1 ||
    { cat "$1/openssl.log"; exit 1; }
}
