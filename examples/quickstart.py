import pelk; print(pelk)
