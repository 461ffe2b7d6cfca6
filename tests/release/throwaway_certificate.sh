# Sourced: makes a self-signed code-signing certificate and its key in
# directory $1, as certificate.pem and key.pem, valid for a day.
throwaway_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Halvex test signing" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$1/key.pem" -out "$1/certificate.pem" >"$1/openssl.log" 2>&1 ||
    { cat "$1/openssl.log"; exit 1; }
}

# Makes in directory $1 a code-signing certificate issued by a throwaway
# certificate authority that nobody trusts, as issued.pem (the certificate
# alone, without the authority's) and issued-key.pem, valid for a day.
throwaway_issued_certificate() {
  {
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Halvex test authority" \
      -addext basicConstraints=critical,CA:true -keyout "$1/authority-key.pem" \
      -out "$1/authority.pem" &&
      openssl req -newkey rsa:2048 -nodes -subj "/CN=Halvex test signing, issued" \
        -keyout "$1/issued-key.pem" -out "$1/issued.csr" &&
      printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\n' >"$1/issued.ext" &&
      openssl x509 -req -in "$1/issued.csr" -CA "$1/authority.pem" -CAkey "$1/authority-key.pem" \
        -CAcreateserial -days 1 -extfile "$1/issued.ext" -out "$1/issued.pem"
  } >"$1/openssl.log" 2>&1 || { cat "$1/openssl.log"; exit 1; }
}
