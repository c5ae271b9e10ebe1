def test_import():
    import pelk
