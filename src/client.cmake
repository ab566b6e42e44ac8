# (the client's libraries are being written)
